// The interactive road's start checks decide what the main window shows and does; the
// window only carries it out.
#include "engine/interactive_start_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/status_codes.h"

namespace {

using engine::StartCheck;

// What the fake machine answers, and what the checks asked of it.
struct Machine {
  // The defaults describe a machine that passes, so a test sets just the answers it wants to be
  // refused for.
  bool supported = true;
  data::CheckResult conflict;
  data::CheckResult pending;
  // In the cases below 1 lets the checks go on and -1 stands for a newer version already
  // installed.
  int installed_version = 1;
  data::CheckResult cleanup;
  bool self_starts = true;
  std::vector<std::wstring> started;

  // The functions capture this Machine by pointer: it must outlive the probe, and they answer with
  // the fields as they are when called, not as they were when the probe was made.
  engine::StartCheckProbe probe() {
    engine::StartCheckProbe p;
    p.supported_windows = [this] { return supported; };
    p.conflicting_product = [this] { return conflict; };
    p.pending_removal = [this] { return pending; };
    p.installed_version = [this] { return installed_version; };
    p.cleanup_tool = [this] { return cleanup; };
    p.start_self = [this](const std::wstring& parameters) {
      // The start is recorded before it is answered, so an attempt that fails is also seen in the
      // list.
      started.push_back(parameters);
      return self_starts;
    };
    return p;
  }
};

const data::CheckResult kNone{};
const data::CheckResult kConflict{3, 503, L"ERROR_CONFLICT_THREE"};
const data::CheckResult kPending{1, 501, L"ERROR_PENDING_UNINSTALL"};
const data::CheckResult kCleanup{1, base::kStatusCleanupToolRunning, L"ERROR_OWN_KEY"};
// With an empty key the checks have to supply a message of their own, ERROR_RUNNING_DIROZODAV in
// the table below.
const data::CheckResult kCleanupKeyless{1, base::kStatusCleanupToolRunning, L""};

enum Road { kFirstRun, kAfterRestart, kWaitingCopy };

struct Case {
  const char* what;
  // The machine.
  bool supported;
  data::CheckResult conflict, pending;
  int installed_version;
  data::CheckResult cleanup;
  bool self_starts;
  Road road;
  int worker_status;
  // The outcome.
  StartCheck check;
  // An empty text is not the same as null: it ends the run without a message, as when a started
  // copy takes over.
  const wchar_t* message;  // null: the checks go on
  bool ask_restart;
  int code;
  // True when a start was attempted, even if self_starts made it fail.
  bool started_self;
};

// The waiting copy carries both flags, since post is set for every road but the first run:
// kFirstRun gives neither, kAfterRestart gives post alone.
engine::RunFlags FlagsOf(Road road) {
  engine::RunFlags flags;
  flags.post = road != kFirstRun;
  flags.post_wait = road == kWaitingCopy;
  return flags;
}

// Rows with several refusals at once fix the order. "Windows first" also has a conflict and
// answers 107; "conflict" also has a pending removal and answers 503; "newer version" also has the
// clean-up tool and answers 115; "clean-up tool, own message" also has worker status 108 and
// answers 1001. A new check needs such a row to hold its place.
TEST(InteractiveStartChecks, FirstRefusalDecidesTheMessageAndTheCode) {
  const Case cases[] = {
      {"all pass", true, kNone, kNone, 1, kNone, true, kFirstRun, 0,  //
       StartCheck::kNone, nullptr, false, 0, false},
      {"Windows first", false, kConflict, kNone, 1, kNone, true, kFirstRun, 0,  //
       StartCheck::kWindowsVersion, L"ERROR_NOSUPPORTWIN2K", false, 107, false},
      {"conflict", true, kConflict, kPending, 1, kNone, true, kFirstRun, 0,  //
       StartCheck::kConflictingProduct, L"ERROR_CONFLICT_THREE", false, 503, false},
      {"pending removal asks to restart", true, kNone, kPending, 1, kNone, true, kFirstRun, 0,
       StartCheck::kPendingRemoval, L"NEED_REBOOT", true, 501, false},
      {"after the restart, still pending", true, kNone, kPending, 1, kNone, true, kAfterRestart, 0,
       StartCheck::kPendingRemoval, L"ERROR_PENDING_UNINSTALL", false, 501, true},
      {"after the restart, handed on", true, kNone, kNone, 1, kNone, true, kAfterRestart, 0,
       StartCheck::kPendingRemoval, L"", false, 0, true},
      {"after the restart, no copy started", true, kNone, kNone, 1, kNone, false, kAfterRestart, 0,
       StartCheck::kNone, nullptr, false, 0, true},
      {"the waiting copy starts none", true, kNone, kNone, 1, kNone, true, kWaitingCopy, 0,
       StartCheck::kNone, nullptr, false, 0, false},
      {"newer version", true, kNone, kNone, -1, kCleanup, true, kFirstRun, 0,  //
       StartCheck::kInstalledVersion, L"ERROR_NEWER_VERSION_INSTALLED", false, 115, false},
      {"clean-up tool, own message", true, kNone, kNone, 1, kCleanup, true, kFirstRun, 108,
       StartCheck::kCleanupTool, L"ERROR_OWN_KEY", false, 1001, false},
      {"clean-up tool, no message", true, kNone, kNone, 1, kCleanupKeyless, true, kFirstRun, 0,
       StartCheck::kCleanupTool, L"ERROR_RUNNING_DIROZODAV", false, 1001, false},
      {"work folder not writable", true, kNone, kNone, 1, kNone, true, kFirstRun, 108,
       StartCheck::kWorkFolder, L"ERROR_TEMPUNWRITEABLE", false, 108, false},
      {"no work folder", true, kNone, kNone, 1, kNone, true, kFirstRun, 101,  //
       StartCheck::kWorkFolder, L"ERROR_TEMPNOTAVAILABLE", false, 101, false},
  };
  for (const Case& c : cases) {
    Machine machine;
    machine.supported = c.supported;
    machine.conflict = c.conflict;
    machine.pending = c.pending;
    machine.installed_version = c.installed_version;
    machine.cleanup = c.cleanup;
    machine.self_starts = c.self_starts;
    const engine::StartCheckOutcome outcome =
        engine::RunStartChecks(FlagsOf(c.road), c.worker_status, machine.probe());
    EXPECT_EQ(outcome.check, c.check) << c.what;
    EXPECT_EQ(outcome.go_on, c.message == nullptr) << c.what;
    // Null and empty both expect an empty key here, so go_on is what tells a silent end from a
    // pass.
    EXPECT_EQ(outcome.message_key, c.message ? c.message : L"") << c.what;
    EXPECT_EQ(outcome.ask_restart, c.ask_restart) << c.what;
    EXPECT_EQ(outcome.code, c.code) << c.what;
    // The whole list is compared, so the copy is started once at most and with exactly this text,
    // leading space included. The waiting copy must start none, or each copy would start another.
    const std::vector<std::wstring> started =
        c.started_self ? std::vector<std::wstring>{L" /post:wait"} : std::vector<std::wstring>{};
    EXPECT_EQ(machine.started, started) << c.what;
  }
}

TEST(InteractiveStartChecks, InstallAsksAgainForConflictAndCleanupTool) {
  Machine machine;
  EXPECT_TRUE(engine::CheckBeforeInstall(machine.probe()).go_on);
  machine.cleanup = kCleanupKeyless;
  EXPECT_EQ(engine::CheckBeforeInstall(machine.probe()).code, 1001);
  // The clean-up tool is still running in the fake machine, so 503 instead of 1001 shows that the
  // conflict is asked about first.
  machine.conflict = kConflict;
  const engine::StartCheckOutcome outcome = engine::CheckBeforeInstall(machine.probe());
  EXPECT_EQ(outcome.check, StartCheck::kConflictingProduct);
  EXPECT_EQ(outcome.code, 503);
  machine.pending = kPending;
  machine.supported = false;
  // RunStartChecks would answer 107 for this machine, because there the Windows version comes
  // before the conflict.
  EXPECT_EQ(engine::CheckBeforeInstall(machine.probe()).code, 503) << "only those two";
}

}  // namespace
