// CShadow: the soft drop shadow around a top-level window. A separate layered window that
// never takes activation, drawn from a nine-part image with alpha (the skin's shadow image
// unless another one is given) through CTransparentWnd.
#pragma once

#include <windows.h>

#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_wnd_manager.h"
#include "ui/toolkit/transparent_wnd.h"
#include "ui/toolkit/window_base.h"

namespace toolkit {

class CShadow : public WindowBase,
                public CSomWndManager,
                public IMessageFilter,
                public CTransparentWnd<CShadow> {
 public:
  static constexpr const wchar_t* kClassName = L"VantorInstallerShadowClass";
  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU
  static constexpr DWORD kStyle = 0x96080000;
  // WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW
  static constexpr DWORD kExStyle = 0x08080080;
  // How far the shadow reaches beyond the window on every side.
  static constexpr int kMargin = 20;

  // `image` (not owned) is drawn stretched over the whole shadow; null: the skin's shadow.
  explicit CShadow(CSomBitmap* image = nullptr) : image_(image) {}
  ~CShadow() override;

  // Creates the shadow window, owned by `owner`, with no size yet.
  HWND Create(HWND owner);
  // Places the shadow around `window`'s screen rectangle; false when either window is
  // missing.
  bool PlaceAround(HWND window);
  bool PlaceAroundRect(const RECT& screen_rect);

  // The shadow's own drawing: the image over the whole area.
  void EraseBackground(HDC dc, const RECT* rect) override;
  // The layer's paint, as on WM_PRINTCLIENT: background, then controls (there are none).
  void PaintLayered(HDC dc, const RECT& rect);
  // Dialog keys of the shadow window.
  bool PreTranslateMessage(MSG& msg) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  CSomBitmap* Image() const;

  CSomBitmap* image_;
  ScopedMessageFilter filter_;
};

}  // namespace toolkit
