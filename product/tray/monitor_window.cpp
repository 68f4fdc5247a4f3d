/*
 * Makes a hidden window with a notification-area icon and turns a WM_COPYDATA message carrying the
 * exit tag into an orderly shutdown. That message posts WM_CLOSE, whose default handling destroys
 * the window; WM_DESTROY then removes the icon and ends the message loop. The thread that creates
 * the window must therefore run that loop. The record is reached through a file-level pointer, so
 * it must outlive the window.
 */
#include "monitor_window.h"

#include <shellapi.h>

#include <cwchar>

#include "call_record.h"
#include "trayipc/tray_requests.h"

namespace tray {
namespace {

constexpr UINT kIconMessage = WM_APP + 1;

CallRecord* g_record = nullptr;

void AddIcon(HWND window) {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = kTrayIconId;
  icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  icon.uCallbackMessage = kIconMessage;
  icon.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  // The structure starts zeroed and the copy stops one character short of the array, so the tip
  // stays terminated whatever the length of the text.
  std::wcsncpy(icon.szTip, L"Tovren Brightwall", sizeof(icon.szTip) / sizeof(wchar_t) - 1);
  const bool added = ::Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
  g_record->Write(added ? "icon added id=5769" : "icon not added id=5769");
}

void RemoveIcon(HWND window) {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = kTrayIconId;
  ::Shell_NotifyIconW(NIM_DELETE, &icon);
}

LRESULT CALLBACK MonitorProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      // FALSE tells the sender that data with another tag was not taken.
      if (!data || data->dwData != trayipc::kMonitorExitTag) return FALSE;
      g_record->Write("window exit command");
      // Closed after the sender has its answer, not inside its call.
      ::PostMessageW(window, WM_CLOSE, 0, 0);
      return TRUE;
    }
    case WM_DESTROY:
      // The icon is identified by window handle and id, so it is removed while the handle is still
      // valid.
      RemoveIcon(window);
      g_record->Write("window closed");
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

HWND CreateMonitorWindow(HINSTANCE instance, CallRecord* record) {
  // Set before the window exists, because AddIcon and MonitorProc write through it.
  g_record = record;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &MonitorProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = trayipc::kMonitorWindowClass;
  if (!::RegisterClassExW(&window_class)) return nullptr;
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, trayipc::kMonitorWindowClass, L"", WS_POPUP, 0,
                                  0, 0, 0, nullptr, nullptr, instance, nullptr);
  record->Write(window ? "window top-level" : "window message-only");
  // Without a display (a headless test machine) only message-only windows can be made;
  // the window then still takes the exit command, found among message-only windows.
  if (!window) {
    window = ::CreateWindowExW(0, trayipc::kMonitorWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, instance, nullptr);
  }
  if (window) AddIcon(window);
  return window;
}

}  // namespace tray
