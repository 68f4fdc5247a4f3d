#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/shadow.h"

#include "ui/toolkit/skin.h"
#include "ui/toolkit/window_class.h"

namespace toolkit {

CShadow::~CShadow() {
  // While the derived parts still exist: the manager and the filter see WM_DESTROY.
  DestroyWindow();
}

HWND CShadow::Create(HWND owner) {
  if (!RegisterFrameClass(kClassName)) return nullptr;
  return WindowBase::Create(kClassName, owner, nullptr, nullptr, kStyle, kExStyle);
}

bool CShadow::PlaceAround(HWND window) {
  RECT rect{};
  if (!window || !::IsWindow(window) || !::GetWindowRect(window, &rect)) return false;
  return PlaceAroundRect(rect);
}

bool CShadow::PlaceAroundRect(const RECT& screen_rect) {
  if (!hwnd()) return false;
  const int margin = Scaled(kMargin);
  return ::SetWindowPos(hwnd(), nullptr, screen_rect.left - margin, screen_rect.top - margin,
                        screen_rect.right - screen_rect.left + 2 * margin,
                        screen_rect.bottom - screen_rect.top + 2 * margin,
                        SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

CSomBitmap* CShadow::Image() const {
  return image_ ? image_ : Skin().Bitmap(SkinBitmap::kShadow);
}

void CShadow::EraseBackground(HDC dc, const RECT* /*rect*/) {
  RECT client{};
  if (!hwnd() || !::GetClientRect(hwnd(), &client)) return;
  if (CSomBitmap* image = Image()) {
    image->DrawStretched(dc, 0, 0, client.right - client.left, client.bottom - client.top, 0);
  }
}

void CShadow::PaintLayered(HDC dc, const RECT& rect) {
  EraseBackground(dc, &rect);
  PaintControls(dc, rect);
}

bool CShadow::PreTranslateMessage(MSG& msg) {
  return hwnd() && ::IsDialogMessageW(hwnd(), &msg);
}

bool CShadow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
  switch (msg) {
    case WM_CREATE:
      filter_.Register(this);
      AttachLayered(hwnd());
      result = 0;
      return true;
    case WM_DESTROY:
      filter_.Unregister();
      DetachLayered();
      return false;
    case WM_MOUSEACTIVATE:
      result = MA_NOACTIVATE;
      return true;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (pos->cx > 0 && pos->cy > 0) FollowWindow();
      return false;
    }
    case WM_CLOSE:
      // A shadow belongs to the window it shades: a close request sent to it (as a tool
      // that ends a program asks every window of it) is that window's to answer. Only a
      // shadow on its own ends its thread's message loop with itself.
      if (HWND owner = ::GetWindow(hwnd(), GW_OWNER)) {
        ::PostMessageW(owner, WM_CLOSE, 0, 0);
      } else {
        DestroyWindow();
        ::PostQuitMessage(0);
      }
      result = 0;
      return true;
    case WM_SIZE:
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace toolkit
