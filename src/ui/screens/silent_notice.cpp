#include "ui/screens/silent_notice.h"

#include "base/message_loop.h"

namespace ui {
namespace {

constexpr wchar_t kWindowClass[] = L"BrightwallSilentNotice";
constexpr UINT_PTR kEndTimer = 1;
constexpr UINT kEndDelayMs = 5000;

}  // namespace

CSilentMsgHanlder::~CSilentMsgHanlder() {
  if (window_) ::DestroyWindow(window_);
}

bool CSilentMsgHanlder::Create() {
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = &CSilentMsgHanlder::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  ::RegisterClassExW(&wc);
  window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
  return window_ != nullptr;
}

void CSilentMsgHanlder::RunLoop() { base::RunMessageLoop(); }

LRESULT CALLBACK CSilentMsgHanlder::WindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  switch (message) {
    case engine::kSilentInstallDone:
      ::SetTimer(window, kEndTimer, kEndDelayMs, nullptr);
      return 0;
    case WM_TIMER:
      if (wparam == kEndTimer) {
        ::KillTimer(window, kEndTimer);
        ::PostQuitMessage(0);
        return 0;
      }
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace ui
