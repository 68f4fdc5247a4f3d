// The watchdog: "/install" makes sure the active-defense service exists and runs. It is the
// fallback when the service manager did not bring the service up by itself. Each
// "/install" start is counted for the tests (StandIn value "Installs").
#include <string>

#include "base/scoped_handle.h"
#include "common/module_path.h"
#include "common/standin_state.h"

namespace {

void RegisterActiveDefense() {
  std::wstring exe = product::ModuleFolder() + L"\\NvActiveDefense.exe";
  std::wstring command = L"\"" + exe + L"\" /install";
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process))
    return;
  base::UniqueKernelHandle p(process.hProcess), t(process.hThread);
  ::WaitForSingleObject(p.get(), 30000);
}

int StartActiveDefense() {
  base::UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return 2;
  base::UniqueServiceHandle service(::OpenServiceW(
      manager.get(), L"NvActiveDefense", SERVICE_START | SERVICE_QUERY_STATUS));
  if (!service) return 3;
  const wchar_t* args[] = {L"install"};
  if (::StartServiceW(service.get(), 1, args)) return 0;
  return ::GetLastError() == ERROR_SERVICE_ALREADY_RUNNING ? 0 : 4;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  if (!product::HasArgument(L"/install")) return 0;
  product::CountStandInEvent(L"NvWatchdog", L"Installs");
  RegisterActiveDefense();
  return StartActiveDefense();
}
