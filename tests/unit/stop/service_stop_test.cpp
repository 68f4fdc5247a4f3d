#include <gtest/gtest.h>

#include "stop_support.h"
#include "system/process_control.h"

namespace {

using stop_test::CopyFolder;
using stop_test::Service;

class ServiceStop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << "runs in the stop tests' own prefix";
  }
};

// Deleting a service whose program still runs only marks it; it goes with its program.
bool GoneWithin(const Service& service, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (!service.Exists()) return true;
    ::Sleep(100);
  }
  return false;
}

TEST_F(ServiceStop, StopsAndDeletesARunningService) {
  CopyFolder folder;
  Service service(folder, L"BwStopSvcRun", L"BwStopSvcRun.exe");
  ASSERT_TRUE(service.StartAndWait());
  const DWORD id = service.ProcessId();
  ASSERT_NE(id, 0u);
  const DWORD start = ::GetTickCount();
  system_info::StopAndDeleteService(L"BwStopSvcRun", true);
  EXPECT_LT(::GetTickCount() - start, 5000u);
  EXPECT_TRUE(GoneWithin(service, 5000));
  for (int i = 0; i < 50 && !stop_test::HasEnded(id); ++i) ::Sleep(100);
  EXPECT_TRUE(stop_test::HasEnded(id));
}

TEST_F(ServiceStop, WithoutStopItOnlyDeletes) {
  CopyFolder folder;
  Service service(folder, L"BwStopSvcKeep", L"BwStopSvcKeep.exe");
  ASSERT_TRUE(service.StartAndWait());
  const DWORD id = service.ProcessId();
  system_info::StopAndDeleteService(L"BwStopSvcKeep", false);
  ::Sleep(1500);
  EXPECT_FALSE(stop_test::HasEnded(id)) << "the service was not asked to stop";
}

TEST_F(ServiceStop, ADeletedStoppedServiceIsGone) {
  CopyFolder folder;
  Service service(folder, L"BwStopSvcIdle", L"BwStopSvcIdle.exe");
  ASSERT_TRUE(service.Exists());
  system_info::StopAndDeleteService(L"BwStopSvcIdle", true);
  EXPECT_TRUE(GoneWithin(service, 3000));
}

TEST_F(ServiceStop, AMissingServiceIsNoError) {
  const DWORD start = ::GetTickCount();
  system_info::StopAndDeleteService(L"BwStopSvcNever", true);
  EXPECT_LT(::GetTickCount() - start, 1000u);
}

TEST_F(ServiceStop, AServiceStuckInStopPendingIsDeletedAfterTheBound) {
  CopyFolder folder;
  Service service(folder, L"BwStopSvcStuck", L"BwStopSvcStuck.exe", L"stuck");
  ASSERT_TRUE(service.StartAndWait());
  const DWORD id = service.ProcessId();
  const DWORD start = ::GetTickCount();
  system_info::StopAndDeleteService(L"BwStopSvcStuck", true, 3);
  const DWORD elapsed = ::GetTickCount() - start;
  EXPECT_GE(elapsed, 3500u) << "1 s after the stop request and 3 polls";
  EXPECT_LT(elapsed, 6500u);
  EXPECT_FALSE(stop_test::HasEnded(id)) << "still stop-pending";
  base::UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, id));
  ASSERT_TRUE(process.valid());
  ::TerminateProcess(process.get(), 9);
  EXPECT_TRUE(GoneWithin(service, 5000)) << "marked for deletion, gone with its program";
}

TEST(ServiceStopBound, StaysWellInsideTheCallersWait) {
  // The old-service stop is given 50 s in all; the stop-pending poll must leave room for
  // the waits that follow it.
  EXPECT_LE(1 + system_info::kStopPendingPolls + 6 + 5, 45);
}

}  // namespace
