#include "engine/active_defense_service.h"

#include <windows.h>

#include "base/scoped_handle.h"
#include "engine/active_defense.h"
#include "integrity/trusted_launch.h"

namespace engine {
namespace {

constexpr int kStartTests = 5;
constexpr DWORD kStartTestPauseMs = 1000;

bool StartWithInstallArgument(SC_HANDLE service) {
  const wchar_t* arguments[] = {L"install"};
  return ::StartServiceW(service, 1, arguments) != FALSE;
}

}  // namespace

void RegisterActiveDefense(const std::wstring& executable) {
  // The result is ignored because a service that was never registered has no key yet, and the
  // executable's own registration must still run.
  PrepareServiceKey(kActiveDefenseService, executable);
  std::wstring command = L"\"" + executable + L"\" /install";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION started{};
  if (!integrity::CreateProcessTrusted(executable.c_str(), &command[0], nullptr, nullptr, FALSE, 0,
                                       nullptr, nullptr, &startup, &started))
    return;
  base::UniqueKernelHandle thread(started.hThread);
  // The wait below has no limit of its own; the restart sequence stops waiting for this thread
  // after its bound, 50 s by default.
  base::UniqueKernelHandle process(started.hProcess);
  ::WaitForSingleObject(process.get(), INFINITE);
}

void SetServiceAutoStart(const std::wstring& service_name) {
  base::UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE));
  if (!manager) return;
  base::UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), service_name.c_str(), SERVICE_CHANGE_CONFIG));
  if (!service) return;
  ::ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void StartActiveDefenseService(const std::wstring& service_name) {
  base::UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, GENERIC_EXECUTE));
  if (!manager) return;
  // Reading the state takes its own right, without which a stopped service would never
  // be started again.
  base::UniqueServiceHandle service(::OpenServiceW(
      manager.get(), service_name.c_str(), GENERIC_EXECUTE | SERVICE_START | SERVICE_QUERY_STATUS));
  if (!service) return;
  StartWithInstallArgument(service.get());
  for (int test = 0; test < kStartTests; ++test) {
    if (ActiveDefensePresent()) return;
    SERVICE_STATUS state{};
    if (::QueryServiceStatus(service.get(), &state) && state.dwCurrentState != SERVICE_RUNNING)
      StartWithInstallArgument(service.get());
    WaitForActiveDefense(kStartTestPauseMs);
  }
}

}  // namespace engine
