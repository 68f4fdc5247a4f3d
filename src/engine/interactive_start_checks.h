// The start checks of the interactive road: what the main window shows and does before
// its first screen, and again when Install is clicked. The window only carries it out.
#pragma once

#include <functional>
#include <string>

#include "data/check_result.h"
#include "engine/run_flags.h"

namespace engine {

// Which check answered.
enum class StartCheck {
  kNone,  // every check passed
  kWindowsVersion,
  kConflictingProduct,
  kPendingRemoval,
  kInstalledVersion,
  kCleanupTool,
  kWorkFolder,
};

// What the window does after the checks.
struct StartCheckOutcome {
  StartCheck check = StartCheck::kNone;
  // False: the installer closes, reporting `code` when it is not 0.
  bool go_on = true;
  // The language table's message the window shows first; empty: none.
  std::wstring message_key;
  // The message asks to restart now (OK) or later (Cancel); on OK the window calls
  // ContinueAfterRestart and restarts Windows before it closes.
  bool ask_restart = false;
  int code = 0;
};

// How the checks find out what they weigh, replaceable for tests.
struct StartCheckProbe {
  std::function<bool()> supported_windows;
  std::function<data::CheckResult()> conflicting_product;
  std::function<data::CheckResult()> pending_removal;
  std::function<int()> installed_version;  // CompareInstalledVersion
  std::function<data::CheckResult()> cleanup_tool;
  // Starts the installer again with these parameters; false when it did not start.
  std::function<bool(const std::wstring& parameters)> start_self;
};

// The probe of this machine and this program.
StartCheckProbe SystemStartCheckProbe();

// Before the first screen, in this order: Windows version (107), a conflicting product
// (its code), an uninstallation waiting for a restart, a newer installed version (115), the
// clean-up tool (1001), the worker's work folder (`worker_status`). A waiting
// uninstallation asks to restart and closes; back after that restart (/post) the run hands
// on to a fresh copy of the installer that waits for a quiet system (/post:wait), and
// closes unless the copy did not start and nothing waits any more.
StartCheckOutcome RunStartChecks(const RunFlags& flags, int worker_status,
                                 const StartCheckProbe& probe = SystemStartCheckProbe());

// When Install is clicked: a conflicting product, then the clean-up tool.
StartCheckOutcome CheckBeforeInstall(const StartCheckProbe& probe = SystemStartCheckProbe());

// The answer "restart now" to a waiting uninstallation: the installer runs again after the
// boot (the RunOnce value "Tovrents" with /post). False when the value cannot be written.
bool ContinueAfterRestart();

}  // namespace engine
