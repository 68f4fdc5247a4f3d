// A stand-in for the product's programs in the script tests:
//   script_helper sleep SECONDS     stays alive (under whatever name it was copied to)
//   script_helper service NAME      runs as the service NAME until it is stopped
//   script_helper stuck NAME        the same, but never gets past stop-pending
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

SERVICE_STATUS_HANDLE g_status_handle = nullptr;
HANDLE g_stop_event = nullptr;
bool g_stuck = false;
wchar_t g_service_name[256] = L"";

void Report(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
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
    ::Sleep(30000);
    return;
  }
  Report(SERVICE_STOPPED);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"sleep") == 0) {
    ::Sleep(static_cast<DWORD>(_wtoi(argv[2])) * 1000);
    return 0;
  }
  if (argc == 3 && (std::wcscmp(argv[1], L"service") == 0 || std::wcscmp(argv[1], L"stuck") == 0)) {
    g_stuck = std::wcscmp(argv[1], L"stuck") == 0;
    wcsncpy(g_service_name, argv[2], 255);
    g_stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SERVICE_TABLE_ENTRYW table[] = {{g_service_name, ServiceMain}, {nullptr, nullptr}};
    return ::StartServiceCtrlDispatcherW(table) ? 0 : 3;
  }
  return 64;
}
