// CTransparentWnd: the drawing of a per-pixel-alpha layered window. The window's content is
// painted into a 32-bit premultiplied DIB of the window's size, which UpdateLayeredWindow
// puts on the screen; the window itself never gets WM_PAINT.
#pragma once

#include <windows.h>

#include <functional>

#include "base/scoped_gdi.h"

namespace toolkit {

// The non-template part: bitmap, repaint and the hand-over to the system.
class LayeredSurface {
 public:
  // Same parameters as UpdateLayeredWindow; tests put a recorder here.
  using LayeredUpdate = std::function<BOOL(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                           BLENDFUNCTION*, DWORD)>;

  LayeredSurface();
  LayeredSurface(const LayeredSurface&) = delete;
  LayeredSurface& operator=(const LayeredSurface&) = delete;

  // Binds the surface to its layered window and builds the bitmap at the window's size.
  void AttachLayered(HWND window);
  // Forgets the window and frees the bitmap.
  void DetachLayered();
  // Deletes the bitmap and repaints the whole window, which makes it anew at the current size.
  void RebuildLayered();
  // After the window moved or changed size: a new size is rebuilt; at the same size the
  // bitmap is handed to the system again at the window's new place, unpainted.
  void FollowWindow();
  // Repaints `rect` (window coordinates) and hands the whole bitmap to the system.
  void RepaintLayered(const RECT& rect);

  BYTE constant_alpha() const { return constant_alpha_; }
  void set_constant_alpha(BYTE alpha) { constant_alpha_ = alpha; }
  // The pixels (bottom-up rows of 32-bit premultiplied BGRA), null while there is no bitmap.
  const void* layered_bits() const { return bits_; }
  SIZE layered_size() const { return size_; }
  void set_layered_update(LayeredUpdate update) { update_ = std::move(update); }

 protected:
  ~LayeredSurface();
  // Paints the window's content into `dc`, which is clipped to `rect` (window coordinates).
  virtual void PaintLayer(HDC dc, const RECT& rect) = 0;

 private:
  bool EnsureBitmap(const RECT& rect);
  // Hands the whole bitmap, selected into `dc`, to the system at the window's place.
  void Present(HDC dc);

  HWND window_ = nullptr;
  base::UniqueBitmap bitmap_;
  void* bits_ = nullptr;
  SIZE size_{};
  BYTE constant_alpha_ = 255;
  LayeredUpdate update_;
};

// `T` paints the layer with PaintLayered(HDC, const RECT&), normally through its control
// manager's background and controls.
template <typename T>
class CTransparentWnd : public LayeredSurface {
 protected:
  ~CTransparentWnd() = default;

 private:
  void PaintLayer(HDC dc, const RECT& rect) override {
    static_cast<T*>(this)->PaintLayered(dc, rect);
  }
};

}  // namespace toolkit
