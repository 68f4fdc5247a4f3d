#include "engine/com_server.h"

#include <windows.h>

#include <vector>

#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "system/platform.h"

namespace engine {
namespace {

constexpr DWORD kWaitStepMs = 1000;
constexpr int kWaitSteps = 30;

// Under WOW64 "system32" names the 32-bit folder, whose regsvr32 hands a 64-bit server
// on to its native twin by itself.
std::wstring Regsvr32Path() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = ::ExpandEnvironmentStringsW(L"%windir%\\system32\\regsvr32.exe", path, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return {};
  return path;
}

bool WaitForSuccess(HANDLE process) {
  bool ended = false;
  for (int i = 0; i < kWaitSteps && !ended; ++i)
    ended = ::WaitForSingleObject(process, kWaitStepMs) != WAIT_TIMEOUT;
  if (!ended)
    base::LogBoundReached(L"regsvr32 registering a component; it is left running",
                          std::to_wstring(kWaitSteps * kWaitStepMs) + L" ms");
  DWORD code = STILL_ACTIVE;
  return ::GetExitCodeProcess(process, &code) && code == 0;
}

}  // namespace

bool RegisterComServer(const std::wstring& server, bool do_register) {
  const std::wstring regsvr32 = Regsvr32Path();
  if (regsvr32.empty()) return false;
  std::wstring command = L"\"" + regsvr32 + L"\" " + (do_register ? L"/s" : L"/s /u") + L" \"" +
                         server + L"\"";
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(regsvr32.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return false;
  base::UniqueKernelHandle process(info.hProcess);
  base::UniqueKernelHandle thread(info.hThread);
  if (system_info::IsWow64Process()) return true;
  // A server that faults takes regsvr32 down with it, not the installer.
  return WaitForSuccess(process.get());
}

}  // namespace engine
