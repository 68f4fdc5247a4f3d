#include "engine/active_defense.h"

#include <windows.h>

#include "base/files.h"
#include "base/registry.h"
#include "base/run_log.h"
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

std::wstring Ms(DWORD ms) { return std::to_wstring(ms) + L" ms"; }

std::wstring Tests(int tests, DWORD pause_ms) {
  return std::to_wstring(tests) + L" presence tests " + Ms(pause_ms) + L" apart";
}

// An administrator reads from the log whether the protection is up, and why not.
void LogActiveDefenseOutcome(const ActiveDefenseOutcome& outcome, const ActiveDefenseBounds& bounds) {
  if (outcome.registration_outlived_bound)
    base::LogBoundReached(L"active defense: stopping the old services and its registration, "
                          L"left running", Ms(bounds.register_ms));
  if (outcome.start_outlived_bound)
    base::LogBoundReached(L"active defense: its service start, left running",
                          Ms(bounds.start_ms));
  if (outcome.absent_after_start_tests)
    base::LogBoundReached(L"active defense: not present after its service start",
                          Tests(bounds.tests_after_start, bounds.pause_ms));
  if (outcome.watchdog_tried) {
    base::Log(outcome.watchdog_started
                  ? L"active defense: watchdog started"
                  : L"active defense: watchdog not started (missing, not trusted or no product "
                    L"folder registered)");
  } else {
    base::Log(L"active defense: watchdog not needed");
  }
  if (outcome.absent_after_watchdog_tests)
    base::LogBoundReached(L"active defense: not present after the watchdog",
                          Tests(bounds.tests_after_watchdog, bounds.pause_ms));
  base::Log(outcome.present ? L"active defense running at the end of its step"
                            : L"active defense NOT running at the end of its step: the product "
                              L"is not protected until it starts");
}

}  // namespace

bool ActiveDefensePresent() {
  base::UniqueKernelHandle mutex(
      ::OpenMutexW(MUTANT_QUERY_STATE, FALSE, kActiveDefensePresenceMutex));
  if (mutex) return true;
  const DWORD error = ::GetLastError();
  // A refused open still proves that the mutex exists, so access denied counts as present.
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
  if (key.Open(HKEY_LOCAL_MACHINE, kServicesKey + service_name, KEY_QUERY_VALUE | KEY_SET_VALUE,
                base::RegView::kDefault) != ERROR_SUCCESS)
    return false;
  // A service marked for deletion would vanish at the next boot whatever is registered now.
  if (key.HasValue(L"DeleteFlag")) {
    if (key.DeleteValue(L"DeleteFlag") != ERROR_SUCCESS) key.WriteDword(L"DeleteFlag", 0);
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
  steps.start_watchdog = [] { return StartWatchdog(); };
  // A pause between two presence tests is over once the active defense is up.
  steps.pause = [](DWORD ms) { WaitForActiveDefense(ms); };
  const ActiveDefenseBounds bounds;
  const ActiveDefenseOutcome outcome = RunActiveDefenseRestart(steps, bounds);
  LogActiveDefenseOutcome(outcome, bounds);
  return outcome.present;
}

}  // namespace engine
