/*
 * Keeps a layered window's picture in a 32-bit DIB section and gives it to the system after a
 * paint or a move. A repaint runs in a fixed order: EnsureBitmap creates the bitmap or clears the
 * dirty area, PaintLayer draws through a memory DC, and Present hands over the whole picture.
 * bitmap_, bits_ and size_ describe one bitmap and are set and reset together, so a change to one
 * must carry the others.
 */
#include "ui/toolkit/transparent_wnd.h"

#include <algorithm>
#include <cstring>

#include "base/scoped_gdi.h"

namespace toolkit {

LayeredSurface::LayeredSurface() : update_(&::UpdateLayeredWindow) {}

LayeredSurface::~LayeredSurface() = default;

void LayeredSurface::AttachLayered(HWND window) {
  window_ = window;
  RebuildLayered();
}

void LayeredSurface::DetachLayered() {
  window_ = nullptr;
  bitmap_.reset();
  bits_ = nullptr;
  size_ = SIZE{};
}

void LayeredSurface::RebuildLayered() {
  // An empty bitmap_ sends EnsureBitmap down its creation path, which measures the window again.
  // If creation fails the three fields stay empty, and the next FollowWindow tries once more.
  bitmap_.reset();
  bits_ = nullptr;
  size_ = SIZE{};
  if (!window_) return;
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  RepaintLayered(RECT{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top});
}

void LayeredSurface::FollowWindow() {
  if (!window_) return;
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  const SIZE size{bounds.right - bounds.left, bounds.bottom - bounds.top};
  if (!bitmap_ || size.cx != size_.cx || size.cy != size_.cy) {
    RebuildLayered();
    return;
  }
  // The picture depends on the size alone: a move hands the same one over at the new place.
  base::UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
  if (!dc) return;
  base::ScopedSelectObject selection(dc.get(), bitmap_.get());
  Present(dc.get());
}

void LayeredSurface::Present(HDC dc) {
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  POINT position{bounds.left, bounds.top};
  SIZE size = size_;
  POINT source{0, 0};
  // constant_alpha_ scales the per-pixel alpha: 255 leaves it as painted, 128 roughly halves it. A
  // new value reaches the screen only with the next Present.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, constant_alpha_, AC_SRC_ALPHA};
  // A refusal leaves the previous picture on the screen; nothing else can be done.
  update_(window_, nullptr, &position, &size, dc, &source, 0, &blend, ULW_ALPHA);
}

bool LayeredSurface::EnsureBitmap(const RECT& rect) {
  if (bitmap_) {
    // Clear the area to fully transparent; rows are stored bottom-up.
    RECT area{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
              std::min<LONG>(rect.right, size_.cx), std::min<LONG>(rect.bottom, size_.cy)};
    auto* rows = static_cast<DWORD*>(bits_);
    for (LONG y = area.top; y < area.bottom; ++y) {
      // In a bitmap 100 rows high, y = 0 is memory row 99 and y = 99 is row 0. Rows of 32-bit
      // pixels need no padding, so the stride is size_.cx pixels.
      DWORD* row = rows + static_cast<size_t>(size_.cy - 1 - y) * size_.cx;
      // Without the width check, an area wholly beside the bitmap would give a negative count,
      // which memset would take as a huge one.
      if (area.right > area.left) std::memset(row + area.left, 0, (area.right - area.left) * 4);
    }
    return true;
  }
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  SIZE size{bounds.right - bounds.left, bounds.bottom - bounds.top};
  if (size.cx <= 0 || size.cy <= 0) return false;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = size.cy;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return false;
  }
  bitmap_.reset(bitmap);
  bits_ = bits;
  size_ = size;
  std::memset(bits_, 0, static_cast<size_t>(size.cx) * size.cy * 4);
  return true;
}

void LayeredSurface::RepaintLayered(const RECT& rect) {
  if (!window_ || !::IsWindow(window_)) return;
  base::UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
  if (!dc) return;
  if (!EnsureBitmap(rect)) return;  // the window then stays invisible

  {
    base::ScopedSelectObject selection(dc.get(), bitmap_.get());
    ::IntersectClipRect(dc.get(), rect.left, rect.top, rect.right, rect.bottom);
    PaintLayer(dc.get(), rect);
    ::GdiFlush();
    ::SelectClipRgn(dc.get(), nullptr);
    // GDI may batch drawing calls, so the flush above completes them in the DIB before the picture
    // is handed over.
    Present(dc.get());
  }
}

}  // namespace toolkit
