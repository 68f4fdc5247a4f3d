/*
 * Drives app::WaitForQuietSystem with a scripted machine, so no test of the wait really sleeps.
 * FakeMachine hands out loads and process counts from its queues and records each pause, and the
 * recorded pauses show how many passes the wait made and how long each one was. The last test
 * reads one load through the real system probe instead.
 */
#include "app/quiet_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// A scripted machine: loads and process counts are taken from queues in order.
struct FakeMachine {
  std::deque<std::optional<app::QuietWaitProbe::Load>> loads;
  std::deque<int> counts;
  std::vector<unsigned> pauses;
  int load_reads = 0;

  // The callbacks hold a pointer to this FakeMachine, so it must outlive the probe.
  app::QuietWaitProbe Probe() {
    app::QuietWaitProbe probe;
    probe.measure_load = [this]() -> std::optional<app::QuietWaitProbe::Load> {
      ++load_reads;
      if (loads.empty()) ADD_FAILURE() << "more load readings than scripted";
      // front() on an empty deque is undefined, so an idle reading stands in after the failure is
      // reported, and the wait can come to its end.
      if (loads.empty()) return app::QuietWaitProbe::Load{0, 1};
      auto load = loads.front();
      loads.pop_front();
      return load;
    };
    probe.count_processes = [this] {
      // Running out of counts is not reported: further calls give 0, and two zeros compare as
      // equal counts.
      if (counts.empty()) return 0;
      int n = counts.front();
      counts.pop_front();
      return n;
    };
    probe.pause = [this](unsigned ms) { pauses.push_back(ms); };
    return probe;
  }
};

using Load = app::QuietWaitProbe::Load;

TEST(QuietWait, UnreadableSystemWaitsThreeSecondsAndEnds) {
  FakeMachine m;
  m.loads = {std::nullopt};
  app::WaitForQuietSystem(m.Probe());
  EXPECT_EQ(m.pauses, (std::vector<unsigned>{3000}));
}

TEST(QuietWait, QuietSingleProcessorEndsAfterTheSecondReading) {
  FakeMachine m;
  m.loads = {Load{5, 1}, Load{10, 1}};
  // The counts differ, so it is the second low load that ends the wait, not a stable process
  // count.
  m.counts = {40, 41};
  app::WaitForQuietSystem(m.Probe());
  EXPECT_EQ(m.pauses, (std::vector<unsigned>{6000}));
  EXPECT_EQ(m.load_reads, 2);
}

TEST(QuietWait, BusyMachineEndsAfterTwoStablePasses) {
  FakeMachine m;
  m.loads = {Load{90, 2}, Load{90, 2}, Load{90, 2}};
  // Two counts belong to each pass: 50 and 51 differ, then 51, 51 and 60, 60 match. The change
  // from 51 to 60 between passes does no harm.
  m.counts = {50, 51, 51, 51, 60, 60};
  app::WaitForQuietSystem(m.Probe());
  EXPECT_EQ(m.pauses, (std::vector<unsigned>{4000, 4000, 4000}));
}

TEST(QuietWait, FourProcessorsEndOnEqualCountsEvenIfTheLoadRose) {
  FakeMachine m;
  m.loads = {Load{30, 4}, Load{80, 4}};
  m.counts = {70, 70};
  app::WaitForQuietSystem(m.Probe());
  EXPECT_EQ(m.pauses, (std::vector<unsigned>{4000}));
}

TEST(QuietWait, ThreeProcessorsKeepThePreviousPassValues) {
  FakeMachine m;
  // First pass with 3 processors: threshold 20, pause 6000; 25 is not quiet.
  m.loads = {Load{25, 3}, Load{25, 2}, Load{25, 2}};
  m.counts = {1, 2, 3, 3};
  app::WaitForQuietSystem(m.Probe());
  // Second pass (2 processors: threshold 30) is quiet and its second reading ends it.
  EXPECT_EQ(m.pauses, (std::vector<unsigned>{6000, 4000}));
}

TEST(QuietWait, RealSystemProbeReadsALoad) {
  auto load = app::SystemQuietWaitProbe().measure_load();
  ASSERT_TRUE(load.has_value());
  EXPECT_GE(load->processors, 1);
  // The bounds leave one percent of slack on either side of 0 to 100.
  EXPECT_GE(load->percent, -1);
  EXPECT_LE(load->percent, 101);
}

}  // namespace
