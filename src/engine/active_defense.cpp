#include "engine/active_defense.h"

#include <windows.h>

#include "base/files.h"
#include "base/registry.h"
#include "base/scoped_handle.h"
#include "engine/active_defense_restart.h"
#include "engine/active_defense_service.h"
#include "engine/old_services.h"
#include "engine/watchdog_start.h"

namespace engine {
namespace {

constexpr wchar_t kServicesKey[] = L"SYSTEM\\CurrentControlSet\\Services\\";
constexpr DWORD kImagePathMaxBytes = 2048;
// How often a wait for the presence mutex looks for it.
constexpr DWORD kPresenceTestStepMs = 20;

}  // namespace

bool ActiveDefensePresent() {
  base::UniqueKernelHandle mutex(
      ::OpenMutexW(MUTANT_QUERY_STATE, FALSE, kActiveDefensePresenceMutex));
  if (mutex) return true;
  const DWORD error = ::GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED;
}

bool WaitForActiveDefense(DWORD bound_ms) {
  const DWORD started = ::GetTickCount();
  for (;;) {
    if (ActiveDefensePresent()) return true;
    const DWORD spent = ::GetTickCount() - started;
    if (spent >= bound_ms) return false;
    ::Sleep(bound_ms - spent < kPresenceTestStepMs ? bound_ms - spent : kPresenceTestStepMs);
  }
}

bool PrepareServiceKey(const std::wstring& service_name, const std::wstring& executable) {
  base::RegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, kServicesKey + service_name, KEY_QUERY_VALUE | KEY_SET_VALUE,
                base::RegView::kDefault))
    return false;
  // A service marked for deletion would vanish at the next boot whatever is registered now.
  if (key.HasValue(L"DeleteFlag")) {
    if (!key.DeleteValue(L"DeleteFlag")) key.WriteDword(L"DeleteFlag", 0);
    if (key.HasValue(L"Start")) key.WriteDword(L"Start", SERVICE_AUTO_START);
  }
  if (key.ReadString(L"ImagePath", kImagePathMaxBytes))
    key.WriteString(L"ImagePath", L"\"" + executable + L"\"");
  return true;
}

bool RestartActiveDefense(const std::wstring& install_dir) {
  const std::wstring executable = base::JoinPath(install_dir, L"safemon\\NvActiveDefense.exe");
  ActiveDefenseSteps steps;
  steps.stop_and_register = [executable] {
    StopOldServices();
    RegisterActiveDefense(executable);
  };
  steps.set_auto_start = [] { SetServiceAutoStart(kActiveDefenseService); };
  steps.start_service = [] { StartActiveDefenseService(kActiveDefenseService); };
  steps.present = &ActiveDefensePresent;
  steps.start_watchdog = [] { StartWatchdog(); };
  // A pause between two presence tests is over once the active defense is up.
  steps.pause = [](DWORD ms) { WaitForActiveDefense(ms); };
  return RunActiveDefenseRestart(steps);
}

}  // namespace engine
