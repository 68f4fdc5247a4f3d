// The skin object (fonts, brushes, the shared bitmaps of the given module with the skin's
// slicing) and the image control.
#include "ui/toolkit/skin.h"

#include <gtest/gtest.h>

#include <string>

#include "control_host.h"
#include "skin_fixtures.h"
#include "ui/toolkit/som_image_wnd.h"

namespace toolkit {
namespace {

using namespace skin_fixtures;

// Checks the fonts, brushes and bitmaps that CSkin hands out, and the sizing and painting of
// CSomImageWnd. Font and brush properties are read back through GetObjectW, while the drawing
// tests paint into a Canvas and compare single pixels with the source pixel expected at that spot.
// The image tests share a fixture that asserts GDI+ has started, and the parameterised control
// test builds on the same fixture. Bitmaps are loaded from the running executable itself, so its
// resources must carry the test images.
HMODULE TestModule() { return ::GetModuleHandleW(nullptr); }

LOGFONTW FontOf(HFONT font) {
  LOGFONTW info{};
  ::GetObjectW(font, sizeof(info), &info);
  return info;
}

// The weight of the stock GUI font depends on the system, so the expected value for a table weight
// of 0 is read at run time instead of being written down.
int GuiFontWeight() {
  return FontOf(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))).lfWeight;
}

struct FontCase {
  int index;
  int pixel_height;
  int weight;  // 0: the system's GUI font weight
};
void PrintTo(const FontCase& c, std::ostream* os) { *os << "font " << c.index; }

class SkinFonts : public testing::TestWithParam<FontCase> {};

// The same index is asked for before and after SetFontFace, so a skin that went on handing out a
// font made earlier with the old face would fail. Height and weight must survive the change.
TEST_P(SkinFonts, HaveTheirHeightWeightAndTheChosenFace) {
  const FontCase& c = GetParam();
  CSkin skin(TestModule());
  const int weight = c.weight ? c.weight : GuiFontWeight();
  const LOGFONTW initial = FontOf(skin.Font(c.index));
  // GDI takes a negative lfHeight as character height and a positive one as cell height; the case
  // with 16 pixels must therefore read back -16.
  EXPECT_EQ(initial.lfHeight, -c.pixel_height);
  EXPECT_EQ(initial.lfWeight, weight);
  EXPECT_EQ(initial.lfCharSet, DEFAULT_CHARSET);
  EXPECT_STREQ(initial.lfFaceName, L"Segoe UI");

  skin.SetFontFace(L"Tahoma");
  const LOGFONTW replaced = FontOf(skin.Font(c.index));
  EXPECT_STREQ(replaced.lfFaceName, L"Tahoma");
  EXPECT_EQ(replaced.lfHeight, -c.pixel_height);
  EXPECT_EQ(replaced.lfWeight, weight);
}

INSTANTIATE_TEST_SUITE_P(Table, SkinFonts,
                         testing::Values(FontCase{0, 12, 0}, FontCase{1, 12, 700},
                                         FontCase{2, 14, 400}, FontCase{3, 14, 700},
                                         FontCase{4, 16, 400}, FontCase{5, 16, 700},
                                         FontCase{6, 18, 400}, FontCase{7, 18, 700},
                                         FontCase{8, 24, 400}, FontCase{9, 24, 700}));

TEST(Skin, BrushesAndIndicesOutsideTheTables) {
  CSkin skin(TestModule());
  // A COLORREF holds blue, green, red from the high byte down: 0xE3E4E5 is red E5, green E4, blue
  // E3.
  const COLORREF colours[] = {0xFFFFFF, 0xEEEEEE, 0xE3E4E5};
  for (int i = 0; i < 3; ++i) {
    LOGBRUSH brush{};
    ASSERT_TRUE(::GetObjectW(skin.Brush(i), sizeof(brush), &brush));
    EXPECT_EQ(brush.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(brush.lbColor, colours[i]) << i;
  }
  // The valid brushes are 0 to 2 and the valid fonts 0 to 9, so 3 and 10 are the first indices
  // past each end. They must give null.
  EXPECT_EQ(skin.Brush(3), nullptr);
  EXPECT_EQ(skin.Font(10), nullptr);
  EXPECT_EQ(skin.Font(-1), nullptr);
  EXPECT_EQ(skin.Bitmap(SkinBitmap::kCount), nullptr);
}

class SkinImages : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(GdiplusStarted()); }
};

// The shared bitmaps come from the module the skin was given, sliced as the skin's table
// says: the Install button's caps are 20 and 20 wide.
TEST_F(SkinImages, InstallButtonStretchesBetweenItsCaps) {
  CSkin skin(TestModule());
  CSomBitmap* button = skin.Bitmap(SkinBitmap::kInstallButton);
  ASSERT_EQ(button->Frames(), 4);
  Canvas canvas(400, kButtonHeight);
  // Frame 0 is drawn 400 wide. The right cap starts at 400 - 20 = 380 and must show source column
  // 186, so the last column, 399, shows 205; column 19 is the last of the left cap and is copied
  // unscaled.
  button->DrawWidth(canvas.dc(), 0, 0, 400, 0);
  EXPECT_EQ(canvas.At(19, 10), ButtonPixel(0, 19, 10));
  EXPECT_EQ(canvas.At(380, 10), ButtonPixel(0, 186, 10));
  EXPECT_EQ(canvas.At(399, 10), ButtonPixel(0, 205, 10));
}

// The same image is the background before and while installing; only the fixed top differs.
TEST_F(SkinImages, TheTwoMainBackgroundsSliceOneImageDifferently) {
  CSkin skin(TestModule());
  Canvas before(552, 366);
  Canvas during(552, 366);
  skin.Bitmap(SkinBitmap::kMainBackground)->DrawStretched(before.dc(), 0, 0, 552, 366, 0);
  skin.Bitmap(SkinBitmap::kInstallingBackground)->DrawStretched(during.dc(), 0, 0, 552, 366, 0);
  // Before: 290 rows on top, 2 stretched, the last 74 from row 292. During: 300 on top, the
  // last 84 from row 282.
  EXPECT_EQ(before.At(0, 289), BackgroundPixel(0, 289));
  EXPECT_EQ(before.At(0, 292), BackgroundPixel(0, 360));
  // The slices of 300 and 84 rows add up to 384, more than the 366 drawn, so they overlap. The
  // bottom one wins from row 366 - 84 = 282 on, and the top one shows only down to row 281.
  EXPECT_EQ(during.At(0, 281), BackgroundPixel(0, 281));
  EXPECT_EQ(during.At(0, 282), BackgroundPixel(0, 350));
  EXPECT_EQ(during.At(0, 365), BackgroundPixel(0, 433));
}

TEST_F(SkinImages, ComeFromTheGivenModuleOnly) {
  CSkin elsewhere(::GetModuleHandleW(L"kernel32.dll"));
  // An image missing from the module still yields a bitmap object, with a frame width of 0; null
  // is kept for an index outside the table.
  EXPECT_EQ(elsewhere.Bitmap(SkinBitmap::kInstallButton)->FrameWidth(), 0);
  CSkin own(TestModule());
  EXPECT_EQ(own.Bitmap(SkinBitmap::kInstallButton)->FrameWidth(), kButtonFrameWidth);
  // The test program carries no image for this role.
  EXPECT_EQ(own.Bitmap(SkinBitmap::kStripA)->FrameWidth(), 0);
}

// --- The image control ---

struct ImageCase {
  const char* name;
  UINT id;
  uint32_t flags;
  int cx, cy;  // size after creation (created 10 x 10)
  bool transparent;
};
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class ImageControl : public SkinImages, public testing::WithParamInterface<ImageCase> {};

TEST_P(ImageControl, FitsItsBitmap) {
  const ImageCase& c = GetParam();
  CSomBitmap image(TestModule(), c.id, 4);
  control_host::ControlHost host;
  // The control is given a pointer to the image. Being declared last, it is destroyed first,
  // before the host and the image it uses.
  CSomImageWnd control(&image, 1);
  control.Create(&host.manager(), 0, 0, 30, 40, 10, 10, 0, c.flags);
  EXPECT_EQ(control.width(), c.cx);
  EXPECT_EQ(control.height(), c.cy);
  EXPECT_EQ(control.IsTransparent(), c.transparent);
  EXPECT_EQ(control.rect().left, 30);
  EXPECT_EQ(control.rect().top, 40);
}

// The last argument names each instance after its case, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageControl,
    testing::Values(ImageCase{"AutoSizedToOneFrame", kInstallButtonId,
                              kSomWndVisible | kSomWndAutoSize, kButtonFrameWidth, kButtonHeight,
                              true},
                    ImageCase{"FixedSize", kInstallButtonId, kSomWndVisible, 10, 10, true},
                    ImageCase{"MissingImageShrinksToNothing", kMissingId,
                              kSomWndVisible | kSomWndAutoSize, 0, 0, false}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST_F(SkinImages, ImageControlPaintsItsFrameOverTheHost) {
  CSomBitmap image(TestModule(), kInstallButtonId, 4);
  control_host::ControlHost host;
  CSomImageWnd control(&image, 0);
  control.Create(&host.manager(), 0, 0, 5, 6, 0, 0, 0, kSomWndVisible | kSomWndAutoSize);
  // The control was built with frame 0, so finding pixels of frame 3 below proves that the change
  // reached the painting.
  control.SetFrame(3);

  Canvas canvas(300, 100);
  host.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  EXPECT_EQ(canvas.At(5, 6), ButtonPixel(3, 0, 0));
  EXPECT_EQ(canvas.At(5 + 205, 6 + 35), ButtonPixel(3, 205, 35));
  // One column left of the control the backdrop colour must remain: the image may not spill over
  // its edge.
  EXPECT_EQ(canvas.At(4, 6), Rgb(0x10, 0x20, 0x30));
}

}  // namespace
}  // namespace toolkit
