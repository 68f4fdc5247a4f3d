#include "engine/active_defense_restart.h"

#include <memory>

#include "base/scoped_handle.h"

namespace engine {
namespace {

// The thread owns its copy of the step, as it may still run after its caller gave up
// waiting and went on.
DWORD WINAPI RunStep(void* parameter) {
  std::unique_ptr<std::function<void()>> step(static_cast<std::function<void()>*>(parameter));
  (*step)();
  return 0;
}

// True when the step ran to its end within `bound_ms`; a step that got no thread did not.
bool RunOnThreadWithin(const std::function<void()>& step, DWORD bound_ms) {
  auto copy = std::make_unique<std::function<void()>>(step);
  base::UniqueKernelHandle thread(::CreateThread(nullptr, 0, &RunStep, copy.get(), 0, nullptr));
  if (!thread) return false;
  copy.release();
  return ::WaitForSingleObject(thread.get(), bound_ms) == WAIT_OBJECT_0;
}

// Up to `tests` presence tests with a pause between two of them; nothing is waited for
// after the last one.
bool PresentWithin(const ActiveDefenseSteps& steps, int tests, DWORD pause_ms) {
  for (int test = 0; test < tests; ++test) {
    if (test > 0) steps.pause(pause_ms);
    if (steps.present()) return true;
  }
  return false;
}

}  // namespace

ActiveDefenseOutcome RunActiveDefenseRestart(const ActiveDefenseSteps& steps,
                                             const ActiveDefenseBounds& bounds) {
  ActiveDefenseOutcome outcome;
  outcome.registration_outlived_bound =
      !RunOnThreadWithin(steps.stop_and_register, bounds.register_ms);
  steps.set_auto_start();
  const bool start_ended = RunOnThreadWithin(steps.start_service, bounds.start_ms);
  outcome.start_outlived_bound = !start_ended;
  if (start_ended) {
    outcome.present = PresentWithin(steps, bounds.tests_after_start, bounds.pause_ms);
    if (outcome.present) return outcome;
    outcome.absent_after_start_tests = true;
  }
  outcome.watchdog_tried = true;
  outcome.watchdog_started = steps.start_watchdog();
  outcome.present = PresentWithin(steps, bounds.tests_after_watchdog, bounds.pause_ms);
  outcome.absent_after_watchdog_tests = !outcome.present;
  return outcome;
}

}  // namespace engine
