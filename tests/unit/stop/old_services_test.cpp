#include "engine/old_services.h"

#include <gtest/gtest.h>

#include "stop_support.h"
#include "system/process_control.h"
#include "trayipc/tray_requests.h"

namespace {

using stop_test::CopyFolder;
using stop_test::Program;
using stop_test::Service;

class OldServices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << "runs in the stop tests' own prefix";
  }
};

TEST_F(OldServices, RemovesTheOldServiceAndEndsActiveDefense) {
  CopyFolder folder;
  Service service(folder, L"NvService", L"NvService.exe");
  ASSERT_TRUE(service.StartAndWait());
  Program defense(folder, L"NvActiveDefense.exe", L"sleep 60");
  const DWORD start = ::GetTickCount();
  engine::StopOldServices(false);
  const DWORD elapsed = ::GetTickCount() - start;
  EXPECT_FALSE(service.Exists());
  EXPECT_FALSE(system_info::WorkerProcessTable().Find(L"NvService.exe", nullptr));
  EXPECT_EQ(defense.ExitCodeWithin(0), 0u);
  EXPECT_LT(elapsed, 6000u) << "a fresh install does not wait for the tray's stop";
}

TEST_F(OldServices, EndsALeftOverServiceProgramWithoutItsService) {
  CopyFolder folder;
  Program leftover(folder, L"NvService.exe", L"sleep 60");
  engine::StopOldServices(false);
  EXPECT_EQ(leftover.ExitCodeWithin(0), 0u);
}

TEST_F(OldServices, AnUpgradeGivesActiveDefenseSixSecondsFirst) {
  CopyFolder folder;
  Program defense(folder, L"NvActiveDefense.exe", L"sleep 60");
  const DWORD start = ::GetTickCount();
  engine::StopOldServices(true);
  const DWORD elapsed = ::GetTickCount() - start;
  EXPECT_EQ(defense.ExitCodeWithin(0), 0u);
  EXPECT_GE(elapsed, 6000u);
  EXPECT_LT(elapsed, 12000u);
}

TEST_F(OldServices, AnUpgradeWithNothingRunningWaitsForNothing) {
  DWORD start = ::GetTickCount();
  trayipc::StopTrayService();
  const DWORD tray = ::GetTickCount() - start;
  start = ::GetTickCount();
  engine::StopOldServices(true);
  EXPECT_LT(::GetTickCount() - start, tray + 1000u) << "beyond the tray request itself";
}

}  // namespace
