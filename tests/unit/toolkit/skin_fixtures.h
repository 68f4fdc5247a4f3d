// The images of the toolkit's drawing tests (make_skin_fixtures.py) and a 32-bit canvas to
// draw them into and read pixels back.
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/scoped_gdi.h"
#include "ui/toolkit/gdiplus_loader.h"

namespace skin_fixtures {

// 0x00RRGGBB, the way a pixel of a 32-bit DIB reads as a number (alpha masked off).
constexpr uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// 824 x 36 PNG without alpha: four 206 x 36 frames.
constexpr UINT kInstallButtonId = 10025;
constexpr int kButtonFrameWidth = 206;
constexpr int kButtonHeight = 36;
constexpr uint32_t ButtonPixel(int frame, int x, int y) { return Rgb(x, 40 + 50 * frame, 7 * y); }

// 5 x 434 PNG with (opaque) alpha; every row distinct.
constexpr UINT kBackgroundId = 10022;
constexpr int kBackgroundWidth = 5;
constexpr int kBackgroundHeight = 434;
constexpr uint32_t BackgroundPixel(int x, int y) {
  return Rgb(y & 0xFF, 100 * (y >> 8) + 20 * x, 200);
}

// 100 x 50 PNG without alpha.
constexpr UINT kPanelId = 10015;
constexpr int kPanelWidth = 100;
constexpr int kPanelHeight = 50;
constexpr uint32_t PanelPixel(int x, int y) { return Rgb(2 * x, 5 * y, 77); }

// 2 x 1 BITMAP, 32 bits: (r 50, g 100, b 200, alpha 128), then a fully transparent pixel.
constexpr UINT kTranslucentBmpId = 700;

// No image has this id.
constexpr UINT kMissingId = 9999;

// GDI+ started once for the whole test program.
inline bool GdiplusStarted() {
  static toolkit::ScopedGdiplus gdiplus;
  return gdiplus.ok();
}

// A top-down 32-bit DIB section selected into a memory DC.
class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill = 0) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<uint32_t*>(bits);
    dc_.reset(::CreateCompatibleDC(nullptr));
    previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    Fill(fill);
  }
  ~Canvas() { ::SelectObject(dc_.get(), previous_); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_.get(); }
  bool ok() const { return bits_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The whole pixel, alpha in the top byte.
  uint32_t Raw(int x, int y) const {
    ::GdiFlush();
    return bits_[y * width_ + x];
  }
  uint32_t At(int x, int y) const { return Raw(x, y) & 0xFFFFFF; }
  void Fill(uint32_t raw) {
    ::GdiFlush();
    for (int i = 0; i < width_ * height_; ++i) bits_[i] = raw;
  }

 private:
  int width_;
  int height_;
  base::UniqueBitmap bitmap_;
  base::UniqueMemoryDC dc_;
  HGDIOBJ previous_ = nullptr;
  uint32_t* bits_ = nullptr;
};

}  // namespace skin_fixtures
