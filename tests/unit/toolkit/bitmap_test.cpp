// Skin bitmaps drawn into 32-bit DIB sections: frames, three- and nine-part slicing (with
// the overlap when the target is smaller than the fixed parts), alpha handling of PNG and
// BMP images, and missing images.
#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/files.h"
#include "base/resources.h"
#include "skin_fixtures.h"
#include "support/scratch_folder.h"
#include "ui/toolkit/som_bitmap.h"

namespace toolkit {
namespace {

using namespace skin_fixtures;

HMODULE TestModule() { return ::GetModuleHandleW(nullptr); }

class SkinBitmapTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(GdiplusStarted()); }
};

// Every pixel of `canvas` against `expected` (x, y); stops at the first difference.
void ExpectPixels(const Canvas& canvas, const std::function<uint32_t(int, int)>& expected) {
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (canvas.At(x, y) != expected(x, y)) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << canvas.At(x, y)
                      << ", expected " << expected(x, y);
        return;
      }
    }
  }
}

struct FrameCase {
  const char* name;
  int frame;
  std::function<void(CSomBitmap&, HDC, int)> draw;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class InstallButtonFrames : public SkinBitmapTest, public testing::WithParamInterface<FrameCase> {};

// At the frame's own size every way of drawing reproduces that frame exactly, taken from
// x = frame x 206 of the image.
TEST_P(InstallButtonFrames, ReproduceTheFrame) {
  const FrameCase& c = GetParam();
  CSomBitmapHorizen3Part image(TestModule(), kInstallButtonId, 20, 186, 4);
  ASSERT_EQ(image.FrameWidth(), kButtonFrameWidth);
  ASSERT_EQ(image.FrameHeight(), kButtonHeight);
  Canvas canvas(kButtonFrameWidth, kButtonHeight, 0xFF00FF);
  c.draw(image, canvas.dc(), c.frame);
  ExpectPixels(canvas, [&](int x, int y) { return ButtonPixel(c.frame, x, y); });
}

INSTANTIATE_TEST_SUITE_P(
    Frames, InstallButtonFrames,
    testing::Values(
        FrameCase{"ThreePartAtFrameWidth", 0,
                  [](CSomBitmap& b, HDC dc, int f) { b.DrawWidth(dc, 0, 0, 206, f); }},
        FrameCase{"ThreePartFrame3", 3,
                  [](CSomBitmap& b, HDC dc, int f) { b.DrawWidth(dc, 0, 0, 206, f); }},
        FrameCase{"DrawAtFrame1", 1, [](CSomBitmap& b, HDC dc, int f) { b.DrawAt(dc, 0, 0, f); }},
        FrameCase{"DrawAtFrame3", 3, [](CSomBitmap& b, HDC dc, int f) { b.DrawAt(dc, 0, 0, f); }},
        FrameCase{"StretchedToOwnSize", 2,
                  [](CSomBitmap& b, HDC dc, int f) { b.DrawStretched(dc, 0, 0, 206, 36, f); }}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(SkinBitmapTest, WiderThreePartStretchesOnlyTheMiddle) {
  CSomBitmapHorizen3Part image(TestModule(), kInstallButtonId, 20, 186, 4);
  Canvas canvas(300, kButtonHeight, 0xFF00FF);
  image.DrawWidth(canvas.dc(), 0, 0, 300, 1);

  for (int y = 0; y < kButtonHeight; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(canvas.At(x, y), ButtonPixel(1, x, y)) << x;
    for (int x = 280; x < 300; ++x) ASSERT_EQ(canvas.At(x, y), ButtonPixel(1, x - 94, y)) << x;
    // The middle 94 columns wider than the image's 166, made of its columns 20 to 185 only,
    // in order, from the first to the last.
    int previous_column = 20;
    for (int x = 20; x < 280; ++x) {
      const uint32_t pixel = canvas.At(x, y);
      const int column = static_cast<int>(pixel >> 16);
      ASSERT_EQ(pixel & 0xFFFF, ButtonPixel(1, 0, y) & 0xFFFF) << x;
      ASSERT_GE(column, previous_column) << x;
      ASSERT_LE(column, 185) << x;
      previous_column = column;
    }
    EXPECT_EQ(canvas.At(20, y) >> 16, 20u);
    EXPECT_EQ(canvas.At(279, y) >> 16, 185u);
  }
}

TEST_F(SkinBitmapTest, NarrowerThreePartDrawsTheRightCapOverTheLeft) {
  CSomBitmapHorizen3Part image(TestModule(), kInstallButtonId, 20, 186, 4);
  Canvas canvas(40, kButtonHeight, 0xFF00FF);
  image.DrawWidth(canvas.dc(), 0, 0, 30, 2);
  // The middle is -10 wide: the right cap starts at x 10 and ends at 30.
  ExpectPixels(canvas, [](int x, int y) -> uint32_t {
    if (x < 10) return ButtonPixel(2, x, y);
    if (x < 30) return ButtonPixel(2, 186 + x - 10, y);
    return 0xFF00FF;
  });
}

struct NinePartCase {
  const char* name;
  int y1, y2;
  int height;
  // The image row that lands on canvas row y.
  int (*source_row)(int y);
};
void PrintTo(const NinePartCase& c, std::ostream* os) { *os << c.name; }

class BackgroundNinePart : public SkinBitmapTest,
                           public testing::WithParamInterface<NinePartCase> {};

// The 5-column background drawn 552 wide: columns 0-3 fixed, column 4 stretched.
TEST_P(BackgroundNinePart, PlacesTheFixedRows) {
  const NinePartCase& c = GetParam();
  CSomBitmap9Part image(TestModule(), kBackgroundId, 4, 5, c.y1, c.y2);
  ASSERT_EQ(image.FrameHeight(), kBackgroundHeight);
  Canvas canvas(552, c.height, 0xFF00FF);
  image.DrawStretched(canvas.dc(), 0, 0, 552, c.height, 0);
  ExpectPixels(canvas,
               [&](int x, int y) { return BackgroundPixel(x < 4 ? x : 4, c.source_row(y)); });
}

INSTANTIATE_TEST_SUITE_P(
    Heights, BackgroundNinePart,
    testing::Values(
        // The progress view: 300 fixed rows at the top, 84 at the bottom, 366 rows in all.
        // The middle is -18 high, so the bottom rows start at 282 over the top ones.
        NinePartCase{"ShorterThanTheFixedRows", 300, 350, 366,
                     [](int y) { return y < 282 ? y : y - 282 + 350; }},
        NinePartCase{"OwnHeight", 290, 360, 434, [](int y) { return y; }}),
    [](const testing::TestParamInfo<NinePartCase>& info) { return std::string(info.param.name); });

TEST_F(SkinBitmapTest, NinePartAtOwnSizeCopiesTheFrame) {
  CSomBitmap9Part image(TestModule(), kPanelId, 25, 75, 38, 42);
  Canvas canvas(kPanelWidth + 10, kPanelHeight + 10, 0xFF00FF);
  image.DrawStretched(canvas.dc(), 5, 5, kPanelWidth, kPanelHeight, 0);
  ExpectPixels(canvas, [](int x, int y) -> uint32_t {
    const bool inside = x >= 5 && x < 5 + kPanelWidth && y >= 5 && y < 5 + kPanelHeight;
    return inside ? PanelPixel(x - 5, y - 5) : 0xFF00FF;
  });
}

TEST_F(SkinBitmapTest, PngWithoutAlphaDrawsOpaqueThroughAlphaBlend) {
  // The image has no alpha channel; decoded, it is 32-bit with every pixel opaque, so that
  // blending it over anything gives exactly its colours.
  CSomBitmap image(TestModule(), kInstallButtonId, 4);
  EXPECT_TRUE(image.HasAlpha());
  Canvas canvas(kButtonFrameWidth, kButtonHeight, 0x00123456);
  image.DrawAt(canvas.dc(), 0, 0, 0);
  ExpectPixels(canvas, [](int x, int y) { return ButtonPixel(0, x, y); });
}

TEST_F(SkinBitmapTest, BmpAlphaIsPremultipliedAtLoad) {
  CSomBitmap image(TestModule(), kTranslucentBmpId, 1, BitmapKind::kBmp);
  ASSERT_TRUE(image.HasAlpha());
  ASSERT_EQ(image.FrameWidth(), 2);
  Canvas canvas(2, 1, 0);
  image.DrawAt(canvas.dc(), 0, 0, 0);
  // Over black the result is the premultiplied colour: (50, 100, 200) at alpha 128.
  const uint32_t blended = canvas.At(0, 0);
  EXPECT_NEAR(static_cast<int>(blended >> 16 & 0xFF), 25, 1);
  EXPECT_NEAR(static_cast<int>(blended >> 8 & 0xFF), 50, 1);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 100, 1);
  EXPECT_EQ(canvas.At(1, 0), 0u);
}

TEST_F(SkinBitmapTest, VerticalFramesAreStackedRows) {
  CSomBitmap image(TestModule(), kBackgroundId, 2, BitmapKind::kPng, true);
  ASSERT_EQ(image.FrameWidth(), kBackgroundWidth);
  ASSERT_EQ(image.FrameHeight(), kBackgroundHeight / 2);
  Canvas canvas(kBackgroundWidth, kBackgroundHeight / 2);
  image.DrawAt(canvas.dc(), 0, 0, 1);
  ExpectPixels(canvas, [](int x, int y) { return BackgroundPixel(x, y + kBackgroundHeight / 2); });
}

TEST_F(SkinBitmapTest, ImageFileLoadsThroughGdiplus) {
  const base::ResourceView bytes = base::FindResourceBytes(L"PNG", kPanelId);
  ASSERT_TRUE(bytes.found());
  testing_support::ScratchFolder folder;
  const std::wstring file = folder.With(L"panel.png");
  ASSERT_TRUE(base::WriteFileBytes(file, bytes.data, bytes.size));

  CSomBitmap image(file);
  EXPECT_EQ(image.FrameWidth(), kPanelWidth);
  EXPECT_EQ(image.FrameHeight(), kPanelHeight);
  Canvas canvas(kPanelWidth, kPanelHeight);
  image.DrawAt(canvas.dc(), 0, 0, 0);
  ExpectPixels(canvas, PanelPixel);
}

struct MissingCase {
  const char* name;
  std::function<std::unique_ptr<CSomBitmap>()> make;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingImage : public SkinBitmapTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingImage, DrawsNothingAndSizesZero) {
  std::unique_ptr<CSomBitmap> image = GetParam().make();
  EXPECT_FALSE(image->Load());
  EXPECT_EQ(image->FrameWidth(), 0);
  EXPECT_EQ(image->FrameHeight(), 0);
  EXPECT_EQ(image->Frames(), 0);
  EXPECT_FALSE(image->HasAlpha());
  Canvas canvas(64, 64, 0x00ABCDEF);
  image->DrawAt(canvas.dc(), 0, 0, 0);
  image->DrawWidth(canvas.dc(), 0, 0, 64, 0);
  image->DrawStretched(canvas.dc(), 0, 0, 64, 64, 0);
  ExpectPixels(canvas, [](int, int) { return 0x00ABCDEFu; });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MissingImage,
    testing::Values(
        MissingCase{"PngResource",
                    [] { return std::make_unique<CSomBitmap>(TestModule(), kMissingId, 4); }},
        MissingCase{"BmpResource",
                    [] {
                      return std::make_unique<CSomBitmap>(TestModule(), kMissingId, 1,
                                                          BitmapKind::kBmp);
                    }},
        MissingCase{"ThreePart",
                    [] {
                      return std::make_unique<CSomBitmapHorizen3Part>(TestModule(), kMissingId, 20,
                                                                      186, 4);
                    }},
        MissingCase{"NinePart",
                    [] {
                      return std::make_unique<CSomBitmap9Part>(TestModule(), kMissingId, 4, 5, 300,
                                                               350);
                    }},
        MissingCase{
            "File",
            [] { return std::make_unique<CSomBitmap>(std::wstring(L"C:\\no such\\a.png")); }}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace toolkit
