// A real top-level window that hosts windowless controls for the tests: every message goes
// to its CSomWndManager first, its background is one flat colour, and it records the
// WM_COMMAND messages it receives.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/toolkit/som_wnd_manager.h"

namespace control_host {

struct Command {
  WORD id;
  WORD code;
  LPARAM lparam;
};

class TestManager : public toolkit::CSomWndManager {
 public:
  COLORREF background = RGB(0x10, 0x20, 0x30);
  struct Erase {
    HDC dc;
    RECT rect;
  };
  std::vector<Erase> erased;

  // A null rect means the whole area being painted, so the clip box of the DC stands in for it and
  // the record holds a real rectangle either way.
  void EraseBackground(HDC dc, const RECT* rect) override {
    RECT area{};
    if (rect) {
      area = *rect;
    } else {
      ::GetClipBox(dc, &area);
    }
    erased.push_back({dc, area});
    HBRUSH brush = ::CreateSolidBrush(background);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
  }
};

// The window keeps a raw pointer to this object in its user data, so the object can't be copied
// and must outlive the window. The destructor body destroys the window while manager_ and the
// record vectors still exist, because the messages sent during destruction still reach them.
class ControlHost {
 public:
  // A visible popup window with a client area of cx x cy at (x, y) on the screen.
  explicit ControlHost(int x = 0, int y = 0, int cx = 400, int cy = 300) {
    // A function-local static registers the class once per process, however many hosts the tests
    // create; registering the same name again would fail.
    static const ATOM atom = Register();
    (void)atom;
    // CreateWindowExW sends messages before it returns. Proc picks the host up from here on the
    // first of them, so the manager sees creation messages too.
    creating_ = this;
    hwnd_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP | WS_VISIBLE, x, y, cx,
                              cy, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    creating_ = nullptr;
  }
  ~ControlHost() { Destroy(); }
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  HWND hwnd() const { return hwnd_; }
  TestManager& manager() { return manager_; }
  const std::vector<Command>& commands() const { return commands_; }
  // Messages the manager left to the window itself.
  const std::vector<UINT>& unhandled() const { return unhandled_; }

  LRESULT Send(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    return ::SendMessageW(hwnd_, msg, wparam, lparam);
  }
  LRESULT Mouse(UINT msg, int x, int y) {
    // A move carries no button flag even in the middle of a drag; the other mouse messages carry
    // MK_LBUTTON, the release included.
    return Send(msg, msg == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }
  void Destroy() {
    if (hwnd_) ::DestroyWindow(hwnd_);
    // Clearing the handle lets a test destroy the window early and the destructor call this again
    // without effect.
    hwnd_ = nullptr;
  }
  void ClearRecords() {
    commands_.clear();
    unhandled_.clear();
    manager_.erased.clear();
  }

 private:
  static constexpr const wchar_t* kClassName = L"BwToolkitControlHost";

  static ATOM Register() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    return ::RegisterClassW(&wc);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* host = reinterpret_cast<ControlHost*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!host && creating_) {
      host = creating_;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    }
    if (!host) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
    LRESULT result = 0;
    // A message the manager handles ends here, so it appears neither in commands_ nor in
    // unhandled_.
    if (host->manager_.ProcessMessage(hwnd, msg, wparam, lparam, result)) return result;
    switch (msg) {
      case WM_COMMAND:
        host->commands_.push_back({LOWORD(wparam), HIWORD(wparam), lparam});
        return 0;
      case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_NOTIFY:
        host->unhandled_.push_back(msg);
        break;
      default:
        break;
    }
    return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  }

  static inline ControlHost* creating_ = nullptr;
  HWND hwnd_ = nullptr;
  TestManager manager_;
  std::vector<Command> commands_;
  std::vector<UINT> unhandled_;
};

}  // namespace control_host
