// A stand-in for the product's programs in the unit tests, copied under their names:
//   program_helper sleep SECONDS          stays alive
//   program_helper window CLASS SECONDS   owns a top-level window of CLASS; on WM_CLOSE it
//                                         ends with 100 + lParam
//   program_helper slow-window CLASS SECONDS  the same, but on WM_CLOSE its window goes at
//                                         once and the program ends 400 ms later
//   program_helper monitor SECONDS        owns the monitor window with its notification-area
//                                         icon (the window is titled "icon added" once the
//                                         icon is there); ends with 50 once it was taken away
//   program_helper service NAME           runs as the service NAME until it is stopped
//   program_helper stuck NAME             the same, but never gets past stop-pending
// Exit codes 2 (time up), 4 (no window), 5 (no icon), 64 (bad arguments).
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

constexpr UINT kMonitorIconId = 5769;
constexpr UINT_PTR kIconPollTimer = 1;
const wchar_t kIconAddedTitle[] = L"icon added";

SERVICE_STATUS_HANDLE g_status_handle = nullptr;
HANDLE g_stop_event = nullptr;
bool g_stuck = false;
wchar_t g_service_name[256] = L"";

void Report(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWaitHint = 1000;
  ::SetServiceStatus(g_status_handle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP) {
    Report(SERVICE_STOP_PENDING);
    ::SetEvent(g_stop_event);
  }
  return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  g_status_handle = ::RegisterServiceCtrlHandlerExW(g_service_name, Control, nullptr);
  if (!g_status_handle) return;
  Report(SERVICE_RUNNING);
  ::WaitForSingleObject(g_stop_event, 120000);
  if (g_stuck) {
    ::Sleep(60000);
    return;
  }
  Report(SERVICE_STOPPED);
}

int RunService(const wchar_t* name, bool stuck) {
  g_stuck = stuck;
  wcsncpy(g_service_name, name, 255);
  g_stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SERVICE_TABLE_ENTRYW table[] = {{g_service_name, ServiceMain}, {nullptr, nullptr}};
  return ::StartServiceCtrlDispatcherW(table) ? 0 : 3;
}

NOTIFYICONDATAW IconRecord(HWND window) {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = kMonitorIconId;
  icon.uFlags = NIF_ICON | NIF_TIP;
  icon.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wcsncpy(icon.szTip, L"monitor", 63);
  return icon;
}

bool g_slow_close = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    if (g_slow_close) {
      ::DestroyWindow(window);
      ::Sleep(400);
    }
    ::PostQuitMessage(100 + static_cast<int>(lparam));
    return 0;
  }
  if (message == WM_TIMER && wparam == kIconPollTimer) {
    NOTIFYICONDATAW icon = IconRecord(window);
    if (!::Shell_NotifyIconW(NIM_MODIFY, &icon)) ::PostQuitMessage(50);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

int RunWindow(const wchar_t* class_name, int seconds, bool monitor) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  if (!::RegisterClassW(&window_class)) return 4;
  HWND window = ::CreateWindowExW(0, class_name, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, window_class.hInstance, nullptr);
  if (!window) return 4;
  if (monitor) {
    // The notification area of a freshly started session may come up after us.
    NOTIFYICONDATAW icon = IconRecord(window);
    bool added = false;
    for (int attempt = 0; attempt < 50 && !added; ++attempt) {
      added = ::Shell_NotifyIconW(NIM_ADD, &icon) != FALSE;
      if (!added) ::Sleep(100);
    }
    if (!added) return 5;
    ::SetWindowTextW(window, kIconAddedTitle);
    ::SetTimer(window, kIconPollTimer, 200, nullptr);
  }
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  MSG message;
  while (::GetTickCount() < deadline) {
    if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      ::DispatchMessageW(&message);
    }
  }
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 64;
  const std::wstring mode = argv[1];
  if (mode == L"sleep") {
    ::Sleep(static_cast<DWORD>(_wtoi(argv[2])) * 1000);
    return 0;
  }
  if (mode == L"window" && argc == 4) return RunWindow(argv[2], _wtoi(argv[3]), false);
  if (mode == L"slow-window" && argc == 4) {
    g_slow_close = true;
    return RunWindow(argv[2], _wtoi(argv[3]), false);
  }
  if (mode == L"monitor") return RunWindow(L"VantorSafeMonClass", _wtoi(argv[2]), true);
  if (mode == L"service") return RunService(argv[2], false);
  if (mode == L"stuck") return RunService(argv[2], true);
  return 64;
}
