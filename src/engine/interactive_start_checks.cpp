#include "engine/interactive_start_checks.h"

#include <windows.h>

#include <utility>

#include "base/files.h"
#include "base/registry.h"
#include "base/status_codes.h"
#include "engine/chosen_folder_checks.h"
#include "engine/conflict_checks.h"
#include "engine/installed_version.h"
#include "engine/pending_removal.h"
#include "engine/start_self.h"
#include "engine/supported_windows.h"

namespace engine {
namespace {

constexpr wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kContinuationValue[] = L"Tovrents";
constexpr wchar_t kCleanupToolMessage[] = L"ERROR_RUNNING_DIROZODAV";

StartCheckOutcome Close(StartCheck check, std::wstring message_key, int code) {
  StartCheckOutcome outcome;
  outcome.check = check;
  outcome.go_on = false;
  outcome.message_key = std::move(message_key);
  outcome.code = code;
  return outcome;
}

StartCheckOutcome CheckConflict(const StartCheckProbe& probe) {
  const data::CheckResult conflict = probe.conflicting_product();
  if (conflict.kind == 0) return {};
  return Close(StartCheck::kConflictingProduct, conflict.key, conflict.code);
}

StartCheckOutcome CheckCleanupTool(const StartCheckProbe& probe) {
  const data::CheckResult busy = probe.cleanup_tool();
  if (busy.code != base::kStatusCleanupToolRunning) return {};
  return Close(StartCheck::kCleanupTool, busy.key.empty() ? kCleanupToolMessage : busy.key,
               base::kStatusCleanupToolRunning);
}

StartCheckOutcome CheckPendingRemoval(const RunFlags& flags, const StartCheckProbe& probe) {
  const data::CheckResult pending = probe.pending_removal();
  if (!flags.post) {
    if (pending.kind == 0) return {};
    StartCheckOutcome outcome = Close(StartCheck::kPendingRemoval, L"NEED_REBOOT", pending.code);
    outcome.ask_restart = true;
    return outcome;
  }
  // Back after the restart: the quiet-system wait runs in a fresh copy of the installer,
  // and this one ends once it has said what is still pending.
  const bool handed_on = !flags.post_wait && probe.start_self(L" /post:wait");
  if (pending.kind != 0) return Close(StartCheck::kPendingRemoval, pending.key, pending.code);
  if (!handed_on) return {};
  return Close(StartCheck::kPendingRemoval, L"", pending.code);
}

}  // namespace

StartCheckProbe SystemStartCheckProbe() {
  StartCheckProbe probe;
  probe.supported_windows = &IsSupportedWindows;
  probe.conflicting_product = [] { return FindConflictingProduct(); };
  probe.pending_removal = &FindPendingRemoval;
  probe.installed_version = [] { return CompareInstalledVersion(); };
  probe.cleanup_tool = &BusyCheck;
  probe.start_self = &StartSelf;
  return probe;
}

StartCheckOutcome RunStartChecks(const RunFlags& flags, int worker_status,
                                 const StartCheckProbe& probe) {
  if (!probe.supported_windows())
    return Close(StartCheck::kWindowsVersion, L"ERROR_NOSUPPORTWIN2K",
                 base::kStatusWindowsNotSupported);
  StartCheckOutcome outcome = CheckConflict(probe);
  if (!outcome.go_on) return outcome;
  outcome = CheckPendingRemoval(flags, probe);
  if (!outcome.go_on) return outcome;
  if (probe.installed_version() == -1)
    return Close(StartCheck::kInstalledVersion, L"ERROR_NEWER_VERSION_INSTALLED",
                 base::kStatusNewerVersionInstalled);
  outcome = CheckCleanupTool(probe);
  if (!outcome.go_on) return outcome;
  if (worker_status != base::kStatusOk)
    return Close(StartCheck::kWorkFolder, WorkFolderStatusKey(worker_status), worker_status);
  return {};
}

StartCheckOutcome CheckBeforeInstall(const StartCheckProbe& probe) {
  StartCheckOutcome outcome = CheckConflict(probe);
  if (!outcome.go_on) return outcome;
  return CheckCleanupTool(probe);
}

bool ContinueAfterRestart() {
  base::RegKey run_once;
  if (run_once.Create(HKEY_LOCAL_MACHINE, kRunOnceKey, KEY_SET_VALUE) != ERROR_SUCCESS)
    return false;
  return run_once.WriteString(kContinuationValue, L"\"" + base::ModulePath() + L"\" /post") ==
         ERROR_SUCCESS;
}

}  // namespace engine
