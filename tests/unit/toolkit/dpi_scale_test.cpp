// The windows' scale: which drawn scale a DPI reaches, how lengths round, which resource
// type holds a scale's drawings, and the skin's fonts at a scale.
#include <gtest/gtest.h>

#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/skin.h"

namespace toolkit {
namespace {

struct DpiCase {
  int dpi;
  int scale;
};

class DpiScale : public testing::TestWithParam<DpiCase> {};

// The expected scale is never rounded up, so the rows sit on both sides of each step: 119 stays at
// 100 while 120 reaches 125, and 143 stays at 125 while 144 reaches 150. 72 is held at 100 and 288
// at 200. 168 is 175 percent, which has no drawings, so it drops to 150.
TEST_P(DpiScale, IsTheLargestDrawnScaleTheDpiReaches) {
  EXPECT_EQ(ScaleForDpi(GetParam().dpi), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Dpis, DpiScale,
                         testing::Values(DpiCase{72, 100}, DpiCase{96, 100}, DpiCase{119, 100},
                                         DpiCase{120, 125}, DpiCase{143, 125}, DpiCase{144, 150},
                                         DpiCase{168, 150}, DpiCase{192, 200}, DpiCase{288, 200}),
                         [](const testing::TestParamInfo<DpiCase>& info) {
                           return "dpi" + std::to_string(info.param.dpi);
                         });

// The negative row matters: -18 at 125 is -22.5 and must give -23, where adding a half and
// truncating would give -22.
TEST(ScaleBy, RoundsHalfAwayFromZeroAndKeepsLengthsAt100) {
  EXPECT_EQ(ScaleBy(552, 100), 552);
  EXPECT_EQ(ScaleBy(206, 125), 258);  // 257.5
  EXPECT_EQ(ScaleBy(434, 125), 543);  // 542.5
  EXPECT_EQ(ScaleBy(1, 150), 2);
  EXPECT_EQ(ScaleBy(1, 125), 1);
  EXPECT_EQ(ScaleBy(-18, 125), -23);  // -22.5
  EXPECT_EQ(ScaleBy(0, 200), 0);
}

TEST(PngResourceType, NamesTheTypeOfEachDrawnScale) {
  EXPECT_STREQ(PngResourceType(100), L"PNG");
  EXPECT_STREQ(PngResourceType(125), L"PNG125");
  EXPECT_STREQ(PngResourceType(150), L"PNG150");
  EXPECT_STREQ(PngResourceType(200), L"PNG200");
  EXPECT_EQ(PngResourceType(175), nullptr);
}

int FontHeight(HFONT font) {
  LOGFONTW description{};
  ::GetObjectW(font, sizeof(description), &description);
  // Negative when the font was asked for by character height rather than cell height.
  return description.lfHeight;
}

// The scale outlives the test, so it is put back before the checks, with the heights already
// copied out. The face is set again after each scale change, before a font is read. Font 0 is 12
// high at 100, hence 18 at 150.
TEST(SkinFonts, TakeTheWindowsScale) {
  const int before = UiScale();
  const std::wstring face = Skin().font_face();
  SetUiScale(150);
  Skin().SetFontFace(face);
  const int font0 = FontHeight(Skin().Font(0));
  const int font9 = FontHeight(Skin().Font(9));
  SetUiScale(before);
  Skin().SetFontFace(face);
  EXPECT_EQ(font0, -18);
  EXPECT_EQ(font9, -36);
  EXPECT_EQ(FontHeight(Skin().Font(0)), -ScaleBy(12, before));
}

}  // namespace
}  // namespace toolkit
