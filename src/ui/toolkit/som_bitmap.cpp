#include "ui/toolkit/som_bitmap.h"

#include <utility>

#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/png_decoder.h"

namespace toolkit {
namespace {

// The one memory DC every drawing operation selects its bitmap into for the call.
class SourceDC {
 public:
  SourceDC() {
    HDC screen = ::GetDC(nullptr);
    dc_.reset(::CreateCompatibleDC(screen));
    ::ReleaseDC(nullptr, screen);
  }
  HDC get() const { return dc_.get(); }

 private:
  base::UniqueMemoryDC dc_;
};

HDC SharedSourceDC() {
  // Created at the first drawing call and reused by the later ones, which saves creating a DC for
  // each piece.
  static SourceDC dc;
  return dc.get();
}

// Each colour channel becomes value x alpha / 255, as AlphaBlend expects.
void Premultiply(HBITMAP bitmap) {
  DIBSECTION section{};
  // GetObject fills a whole DIBSECTION only for a DIB section; other bitmaps give a smaller size
  // and are left as they are, since their pixels can't be reached directly.
  if (::GetObjectW(bitmap, sizeof(section), &section) != sizeof(section)) return;
  const BITMAP& bits = section.dsBm;
  if (bits.bmBitsPixel != 32 || !bits.bmBits) return;
  ::GdiFlush();
  auto* row = static_cast<BYTE*>(bits.bmBits);
  // Stepping by bmWidthBytes rather than by width x 4 follows the stride the bitmap reports.
  for (int y = 0; y < bits.bmHeight; ++y, row += bits.bmWidthBytes) {
    BYTE* pixel = row;
    for (int x = 0; x < bits.bmWidth; ++x, pixel += 4) {
      const unsigned alpha = pixel[3];
      // The alpha byte itself stays unchanged. A channel of 200 with alpha 128 becomes 25600 / 255
      // = 100, and alpha 0 clears the colour.
      for (int channel = 0; channel < 3; ++channel) pixel[channel] = pixel[channel] * alpha / 255;
    }
  }
}

class ScopedStretchMode {
 public:
  ScopedStretchMode(HDC dc, int mode) : dc_(dc), previous_(::SetStretchBltMode(dc, mode)) {}
  ~ScopedStretchMode() {
    // SetStretchBltMode returns 0 on failure, and then there is no earlier mode to restore.
    if (previous_) ::SetStretchBltMode(dc_, previous_);
  }
  ScopedStretchMode(const ScopedStretchMode&) = delete;
  ScopedStretchMode& operator=(const ScopedStretchMode&) = delete;

 private:
  HDC dc_;
  int previous_;
};

}  // namespace

CSomBitmap::CSomBitmap(HMODULE module, UINT id, int frames, BitmapKind kind, bool vertical)
    : module_(module),
      id_(id),
      frames_given_(static_cast<uint16_t>(frames)),
      frames_(static_cast<uint16_t>(frames)),
      kind_(kind),
      vertical_(vertical) {}

CSomBitmap::CSomBitmap(std::wstring file, int frames, BitmapKind kind, bool vertical)
    : file_(std::move(file)),
      frames_given_(static_cast<uint16_t>(frames)),
      frames_(static_cast<uint16_t>(frames)),
      kind_(kind),
      vertical_(vertical) {}

CSomBitmap::CSomBitmap(base::UniqueIcon icon, int cx, int cy)
    : frame_w_(cx), frame_h_(cy), icon_(std::move(icon)), kind_(BitmapKind::kIcon) {}

bool CSomBitmap::Load() {
  if (bitmap_ || icon_) return true;
  if (kind_ == BitmapKind::kIcon) return false;

  if (kind_ == BitmapKind::kBmp) {
    const bool from_file = !file_.empty();
    bitmap_.reset(static_cast<HBITMAP>(::LoadImageW(
        from_file ? nullptr : module_, from_file ? file_.c_str() : MAKEINTRESOURCEW(id_),
        IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | (from_file ? LR_LOADFROMFILE : 0))));
    if (bitmap_) Premultiply(bitmap_.get());
  } else if (!file_.empty()) {
    bitmap_ = DecodeImageFile(file_);
  } else {
    // The drawing at the windows' scale, where the build made one.
    loaded_scale_ = 100;
    const int scale = UiScale();
    const wchar_t* scaled_type = PngResourceType(scale);
    if (scale != 100 && scaled_type &&
        ::FindResourceW(module_, MAKEINTRESOURCEW(id_), scaled_type)) {
      bitmap_ = DecodePngResource(module_, id_, scaled_type);
      if (bitmap_) loaded_scale_ = scale;
    }
    if (!bitmap_) bitmap_ = DecodePngResource(module_, id_);
  }

  BITMAP info{};
  if (!bitmap_ || !::GetObjectW(bitmap_.get(), sizeof(info), &info) || frames_given_ == 0) {
    bitmap_.reset();
    frames_ = 0;
    frame_w_ = 0;
    frame_h_ = 0;
    alpha_ = false;
    return false;
  }
  frames_ = frames_given_;
  alpha_ = info.bmBitsPixel == 32;
  frame_w_ = vertical_ ? info.bmWidth : info.bmWidth / frames_;
  frame_h_ = vertical_ ? info.bmHeight / frames_ : info.bmHeight;
  return true;
}

void CSomBitmap::Unload() {
  if (kind_ == BitmapKind::kIcon) return;
  bitmap_.reset();
  frames_ = frames_given_;
}

int CSomBitmap::FrameWidth() {
  Load();
  return frame_w_;
}

int CSomBitmap::FrameHeight() {
  Load();
  return frame_h_;
}

int CSomBitmap::Frames() {
  Load();
  return kind_ == BitmapKind::kIcon ? (icon_ ? 1 : 0) : frames_;
}

bool CSomBitmap::HasAlpha() {
  Load();
  return alpha_;
}

POINT CSomBitmap::FrameOrigin(int frame) const {
  // With frames 30 pixels wide, frame 2 starts at x = 60. The frame number isn't checked against
  // frames_, so callers must pass one that exists.
  return vertical_ ? POINT{0, frame * frame_h_} : POINT{frame * frame_w_, 0};
}

CSomBitmap::DrawScope::DrawScope(CSomBitmap& bitmap) {
  // Returning early leaves previous_ null, which makes the scope test false and its destructor do
  // nothing. The second test covers icons, which count as loaded but have no bitmap.
  if (!bitmap.Load() || !bitmap.bitmap_) return;
  HDC source = SharedSourceDC();
  if (source) previous_ = ::SelectObject(source, bitmap.bitmap_.get());
}

CSomBitmap::DrawScope::~DrawScope() {
  // A bitmap can't be deleted while it is selected into a DC, so it must not stay there after the
  // call.
  if (previous_) ::SelectObject(SharedSourceDC(), previous_);
}

void CSomBitmap::Blit(HDC dc, int x, int y, int cx, int cy, int sx, int sy, int scx,
                      int scy) const {
  // A negative size would mirror the piece; a piece squeezed away draws nothing.
  if (cx <= 0 || cy <= 0 || scx <= 0 || scy <= 0) return;
  HDC source = SharedSourceDC();
  if (alpha_) {
    // The constant alpha of 255 adds no fading; transparency comes from the pixels alone, whose
    // colours must already be premultiplied.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, x, y, cx, cy, source, sx, sy, scx, scy, blend);
  } else if (cx == scx && cy == scy) {
    ::BitBlt(dc, x, y, cx, cy, source, sx, sy, SRCCOPY);
  } else {
    // HALFTONE averages source pixels when shrinking; the destination DC gets its former mode back
    // at the end of this block.
    ScopedStretchMode mode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);  // HALFTONE needs the brush origin reset
    ::StretchBlt(dc, x, y, cx, cy, source, sx, sy, scx, scy, SRCCOPY);
  }
}

void CSomBitmap::DrawAt(HDC dc, int x, int y, int frame) {
  if (kind_ == BitmapKind::kIcon) {
    if (icon_) ::DrawIconEx(dc, x, y, icon_.get(), frame_w_, frame_h_, 0, nullptr, DI_NORMAL);
    return;
  }
  DrawScope scope(*this);
  if (!scope) return;
  const POINT origin = FrameOrigin(frame);
  Blit(dc, x, y, frame_w_, frame_h_, origin.x, origin.y, frame_w_, frame_h_);
}

void CSomBitmap::DrawStretched(HDC dc, int x, int y, int cx, int cy, int frame) {
  if (kind_ == BitmapKind::kIcon) {
    if (icon_) ::DrawIconEx(dc, x, y, icon_.get(), cx, cy, 0, nullptr, DI_NORMAL);
    return;
  }
  DrawScope scope(*this);
  if (!scope) return;
  const POINT origin = FrameOrigin(frame);
  Blit(dc, x, y, cx, cy, origin.x, origin.y, frame_w_, frame_h_);
}

void CSomBitmap::DrawWidth(HDC dc, int x, int y, int cx, int frame) {
  if (kind_ == BitmapKind::kIcon) {
    if (icon_) ::DrawIconEx(dc, x, y, icon_.get(), cx, frame_h_, 0, nullptr, DI_NORMAL);
    return;
  }
  DrawScope scope(*this);
  if (!scope) return;
  const POINT origin = FrameOrigin(frame);
  Blit(dc, x, y, cx, frame_h_, origin.x, origin.y, frame_w_, frame_h_);
}

CSomBitmapHorizen3Part::CSomBitmapHorizen3Part(HMODULE module, UINT id, int cap_left,
                                               int right_from, int frames, BitmapKind kind)
    : CSomBitmap(module, id, frames, kind), cap_left_(cap_left), right_from_(right_from) {}

void CSomBitmapHorizen3Part::DrawWidth(HDC dc, int x, int y, int cx, int frame) {
  DrawScope scope(*this);
  if (!scope) return;
  const int sx = FrameOrigin(frame).x;
  const int h = frame_h_;
  const int cap_left = AtLoadedScale(cap_left_);
  const int right_from = AtLoadedScale(right_from_);
  const int right_w = frame_w_ - right_from;
  const int middle = cx - cap_left - right_w;
  Blit(dc, x, y, cap_left, h, sx, 0, cap_left, h);
  if (middle != 0) {
    Blit(dc, x + cap_left, y, middle, h, sx + cap_left, 0, right_from - cap_left, h);
  }
  Blit(dc, x + cap_left + middle, y, right_w, h, sx + right_from, 0, right_w, h);
}

CSomBitmap9Part::CSomBitmap9Part(HMODULE module, UINT id, int x1, int x2, int y1, int y2,
                                 int frames, BitmapKind kind)
    : CSomBitmap(module, id, frames, kind), x1_(x1), x2_(x2), y1_(y1), y2_(y2) {}

void CSomBitmap9Part::DrawStretched(HDC dc, int x, int y, int cx, int cy, int frame) {
  DrawScope scope(*this);
  if (!scope) return;
  const int sx = FrameOrigin(frame).x;
  const int x1 = AtLoadedScale(x1_);
  const int x2 = AtLoadedScale(x2_);
  const int y1 = AtLoadedScale(y1_);
  const int y2 = AtLoadedScale(y2_);
  const int right_w = frame_w_ - x2;
  const int bottom_h = frame_h_ - y2;
  const int m = cx - x1 - right_w;
  const int h = cy - y1 - bottom_h;
  ScopedStretchMode mode(dc, HALFTONE);

  // One row of three pieces: destination rows [dy, dy + dh) from image rows [sy, sy + sh).
  auto row = [&](int dy, int dh, int sy, int sh) {
    Blit(dc, x, dy, x1, dh, sx, sy, x1, sh);
    if (m != 0) Blit(dc, x + x1, dy, m, dh, sx + x1, sy, x2 - x1, sh);
    Blit(dc, x + x1 + m, dy, right_w, dh, sx + x2, sy, right_w, sh);
  };
  row(y, y1, 0, y1);
  if (h != 0) row(y + y1, h, y1, y2 - y1);
  row(y + y1 + h, bottom_h, y2, bottom_h);
}

}  // namespace toolkit
