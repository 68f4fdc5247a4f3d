/*
 * Forms two requests to the tray and sends each through TrayClient::Call, which connects when
 * needed and runs the lambda on the service client. Logged then writes the outcome and passes the
 * result code on unchanged. A result of kSent means that the remote call returned, not that
 * windows have closed or a service has ended.
 */
#include "trayipc/tray_requests.h"

// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <exception>

#include "NvTrayService.h"
#include "base/run_log.h"
#include "trayipc/tray_client.h"

namespace trayipc {
namespace {

constexpr int32_t kAllSessions = -1;
// Has to equal what TrayClient::Call returns for a call that came back.
constexpr int kSent = 1;

}  // namespace

std::string WindowClassOnWire(const std::wstring& class_name) {
  std::string bytes;
  bytes.reserve((class_name.size() + 1) * 2);
  // The bound is inclusive: the extra pass writes the terminating zero. Each unit goes low byte
  // first, so L"Mo" gives 4D 00 6F 00 00 00.
  for (size_t i = 0; i <= class_name.size(); ++i) {
    const unsigned unit = i < class_name.size() ? static_cast<unsigned>(class_name[i]) : 0u;
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

namespace {

// Logs the request's outcome under `what` and turns it into the request's result.
int Logged(const wchar_t* what, int result) {
  const wchar_t* outcome = result == kSent ? L"sent" : result == kNotOpen ? L"no tray to call"
                                                                          : L"failed";
  base::Log(std::wstring(L"tray call ") + what + L": " + outcome);
  return result;
}

}  // namespace

int AskTrayToCloseWindows() {
  const std::string window_class = WindowClassOnWire(kMonitorWindowClass);
  return Logged(L"SendMsg2Users (close windows)",
                TrayClient::Call([&](nvtray::NvTrayServiceClient& service) {
                  nvtray::NvWndCopyData exit_command;
                  // The tag is above 0x7FFFFFFF, so as an int32_t it is negative with the same 32
                  // bits.
                  exit_command.dwMsgID = static_cast<int32_t>(kMonitorExitTag);
                  exit_command.dwBufferSize = 0;
                  service.SendMsg2Users(kAllSessions, window_class, std::string(), WM_COPYDATA, 0,
                                        0, exit_command);
                }));
}

int StopTrayService() {
  return Logged(L"stopService", TrayClient::Call([](nvtray::NvTrayServiceClient& service) {
                  service.stopService();
                }));
}

}  // namespace trayipc
