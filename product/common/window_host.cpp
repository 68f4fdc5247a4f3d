/*
 * Registers a window class, creates a zero-size popup that is never shown, and pumps messages on
 * the calling thread until WM_CLOSE destroys the window and WM_DESTROY posts the quit message.
 */
#include "common/window_host.h"

namespace product {
namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    ::DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int RunWindowUntilClosed(HINSTANCE instance, const wchar_t* window_class) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = window_class;
  if (!::RegisterClassW(&wc)) return 1;
  // Top-level rather than message-only: FindWindow does not see message-only windows.
  HWND window = ::CreateWindowExW(0, window_class, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, nullptr);
  if (!window) return 1;
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with > 0 ends the loop on
  // both.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace product
