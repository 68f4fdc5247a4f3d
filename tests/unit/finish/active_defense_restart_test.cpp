// The order, bounds and fallback of bringing the active defense up, with steps that
// record what they were asked to do.
#include "engine/active_defense_restart.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/scoped_handle.h"

namespace {

// Shared with the step threads, which may outlive a bound and so the test's frame.
struct Record {
  std::mutex lock;
  std::vector<std::string> steps;
  int presence_tests = 0;
  std::vector<DWORD> pauses;
  base::UniqueKernelHandle release{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  base::UniqueKernelHandle entered{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  void Add(const std::string& step) {
    std::lock_guard<std::mutex> hold(lock);
    steps.push_back(step);
  }
};

struct Scenario {
  const char* name;
  int present_from_test;  // the first test that finds it (1-based); 0: never
  bool start_blocks;      // the service start does not end within its bound
  bool register_blocks;
  int expected_tests;
  bool expected_watchdog;
  bool expected_result;
};

class Restart : public ::testing::TestWithParam<Scenario> {
 protected:
  // Lets blocked steps end, so that no thread outlives the suite.
  void TearDown() override { ::SetEvent(record_->release.get()); }

  engine::ActiveDefenseSteps Steps(const Scenario& scenario) {
    auto record = record_;
    HANDLE release = record->release.get();
    HANDLE entered = record->entered.get();
    // A step that blocks only says that it began: when, against the others, is the
    // scheduler's choice.
    auto step = [record, release, entered](const char* name, bool blocks) {
      return [record, release, entered, name, blocks] {
        if (!blocks) return record->Add(name);
        ::SetEvent(entered);
        ::WaitForSingleObject(release, INFINITE);
      };
    };
    engine::ActiveDefenseSteps steps;
    steps.stop_and_register = step("register", scenario.register_blocks);
    steps.set_auto_start = [record] { record->Add("auto start"); };
    steps.start_service = step("start", scenario.start_blocks);
    steps.present = [record, from = scenario.present_from_test] {
      std::lock_guard<std::mutex> hold(record->lock);
      ++record->presence_tests;
      return from > 0 && record->presence_tests >= from;
    };
    steps.start_watchdog = [record] {
      record->Add("watchdog");
      return true;
    };
    steps.pause = [record](DWORD ms) {
      std::lock_guard<std::mutex> hold(record->lock);
      record->pauses.push_back(ms);
    };
    return steps;
  }

  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

TEST_P(Restart, TestsThePresenceTheBoundedNumberOfTimesAndFallsBackToTheWatchdog) {
  const Scenario& scenario = GetParam();
  engine::ActiveDefenseBounds bounds;
  // A blocked step is given no time at all: the wait ends at once, the step still runs.
  if (scenario.register_blocks) bounds.register_ms = 0;
  if (scenario.start_blocks) bounds.start_ms = 0;

  const engine::ActiveDefenseOutcome outcome =
      engine::RunActiveDefenseRestart(Steps(scenario), bounds);
  EXPECT_EQ(outcome.present, scenario.expected_result);
  // What the log reports: each bound reached, the watchdog, the end.
  EXPECT_EQ(outcome.registration_outlived_bound, scenario.register_blocks);
  EXPECT_EQ(outcome.start_outlived_bound, scenario.start_blocks);
  EXPECT_EQ(outcome.absent_after_start_tests, scenario.expected_watchdog && !scenario.start_blocks);
  EXPECT_EQ(outcome.watchdog_tried, scenario.expected_watchdog);
  EXPECT_EQ(outcome.watchdog_started, scenario.expected_watchdog);
  EXPECT_EQ(outcome.absent_after_watchdog_tests, !scenario.expected_result);

  std::vector<std::string> expected;
  if (!scenario.register_blocks) expected.push_back("register");
  expected.push_back("auto start");
  if (!scenario.start_blocks) expected.push_back("start");
  if (scenario.expected_watchdog) expected.push_back("watchdog");
  if (scenario.register_blocks || scenario.start_blocks) {
    EXPECT_EQ(::WaitForSingleObject(record_->entered.get(), 30000), WAIT_OBJECT_0)
        << "the blocked step never ran";
  }
  std::lock_guard<std::mutex> hold(record_->lock);
  EXPECT_EQ(record_->steps, expected);
  EXPECT_EQ(record_->presence_tests, scenario.expected_tests);
  // A pause comes between two tests of one round, never after the last one.
  const int rounds = scenario.expected_watchdog && !scenario.start_blocks ? 2 : 1;
  EXPECT_EQ(static_cast<int>(record_->pauses.size()), scenario.expected_tests - rounds);
  for (DWORD ms : record_->pauses) EXPECT_EQ(ms, 1000u);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Restart,
    ::testing::Values(
        Scenario{"UpAtTheFirstTest", 1, false, false, 1, false, true},
        Scenario{"UpAtTheFifthTest", 5, false, false, 5, false, true},
        Scenario{"UpOnlyAfterTheWatchdog", 8, false, false, 8, true, true},
        Scenario{"NeverUp", 0, false, false, 15, true, false},
        Scenario{"StartOutlivesItsBound", 3, true, false, 3, true, true},
        Scenario{"StartOutlivesItsBoundAndNeverUp", 0, true, false, 10, true, false},
        Scenario{"RegistrationOutlivesItsBound", 1, false, true, 1, false, true}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
