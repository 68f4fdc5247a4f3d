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
constexpr int kSent = 1;

}  // namespace

std::string WindowClassOnWire(const std::wstring& class_name) {
  std::string bytes;
  bytes.reserve((class_name.size() + 1) * 2);
  for (size_t i = 0; i <= class_name.size(); ++i) {
    const unsigned unit = i < class_name.size() ? static_cast<unsigned>(class_name[i]) : 0u;
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  return bytes;
}

int AskTrayToCloseWindows() {
  TrayClient::Connect();
  nvtray::NvTrayServiceClient* service = TrayClient::Service();
  if (!service) {
    base::Log(L"tray call SendMsg2Users (close windows): no tray to call");
    return kNotOpen;
  }
  try {
    nvtray::NvWndCopyData exit_command;
    exit_command.dwMsgID = static_cast<int32_t>(kMonitorExitTag);
    exit_command.dwBufferSize = 0;
    service->SendMsg2Users(kAllSessions, WindowClassOnWire(kMonitorWindowClass), std::string(),
                           WM_COPYDATA, 0, 0, exit_command);
  } catch (const std::exception&) {
    base::Log(L"tray call SendMsg2Users (close windows): failed");
    return kThriftFailure;
  }
  base::Log(L"tray call SendMsg2Users (close windows): sent");
  return kSent;
}

int StopTrayService() {
  TrayClient::Connect();
  nvtray::NvTrayServiceClient* service = TrayClient::Service();
  if (!service) {
    base::Log(L"tray call stopService: no tray to call");
    return kNotOpen;
  }
  try {
    service->stopService();
  } catch (const std::exception&) {
    base::Log(L"tray call stopService: failed");
    return kThriftFailure;
  }
  base::Log(L"tray call stopService: sent");
  return kSent;
}

}  // namespace trayipc
