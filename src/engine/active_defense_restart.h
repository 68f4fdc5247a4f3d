// The order and the bounds of bringing the active defense up, apart from the system calls
// that do each step, so that the waits and the fallback can be exercised on their own.
#pragma once

#include <windows.h>

#include <functional>

namespace engine {

struct ActiveDefenseSteps {
  // On a thread of its own: stop the old services, then register the active defense.
  std::function<void()> stop_and_register;
  std::function<void()> set_auto_start;
  // On a second thread: start the service and retry while it does not come up.
  std::function<void()> start_service;
  std::function<bool()> present;
  // True when the watchdog was started.
  std::function<bool()> start_watchdog;
  // Between two negative presence tests.
  std::function<void(DWORD ms)> pause;
};

struct ActiveDefenseBounds {
  DWORD register_ms = 50000;
  DWORD start_ms = 10000;
  int tests_after_start = 5;
  int tests_after_watchdog = 10;
  DWORD pause_ms = 1000;
};

// What happened, for the log: each bound that was reached, the watchdog, the end.
struct ActiveDefenseOutcome {
  bool registration_outlived_bound = false;  // left running after register_ms
  bool start_outlived_bound = false;         // left running after start_ms
  bool absent_after_start_tests = false;     // tests_after_start ran out (the start ended)
  bool watchdog_tried = false;
  bool watchdog_started = false;
  bool absent_after_watchdog_tests = false;  // tests_after_watchdog ran out
  bool present = false;                      // at the end of the step
};

// Runs the steps: a thread that outlives its bound is left running and the sequence goes
// on. The watchdog is started when the service start did not end in time or the active
// defense is still absent after its tests.
ActiveDefenseOutcome RunActiveDefenseRestart(
    const ActiveDefenseSteps& steps, const ActiveDefenseBounds& bounds = ActiveDefenseBounds());

}  // namespace engine
