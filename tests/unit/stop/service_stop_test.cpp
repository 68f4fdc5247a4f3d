#include <gtest/gtest.h>

#include "stop_support.h"
#include "support/test_service.h"
#include "support/waiting.h"
#include "system/process_control.h"

namespace {

using stop_test::CopyFolder;
using testing_support::TestService;
using testing_support::CallOnThread;
using testing_support::WaitUntil;

class ServiceStop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << stop_test::kPrivatePrefixOnly;
  }
};

// Deleting a service whose program still runs only marks it; it goes with its program.
bool Gone(const TestService& service) {
  return WaitUntil([&service] { return !service.Exists(); });
}

bool Ends(DWORD process_id) {
  return WaitUntil([process_id] { return stop_test::HasEnded(process_id); });
}

TEST_F(ServiceStop, StopsAndDeletesARunningService) {
  CopyFolder folder;
  TestService service(folder.path(), L"BwStopSvcRun", L"BwStopSvcRun.exe");
  ASSERT_TRUE(service.StartAndWait());
  const DWORD id = service.ProcessId();
  ASSERT_NE(id, 0u);
  system_info::StopAndDeleteService(L"BwStopSvcRun", true);
  // The stop was waited for: the service is stopped, or already gone, on return.
  const DWORD state = service.State();
  EXPECT_TRUE(state == 0 || state == SERVICE_STOPPED) << "state " << state;
  EXPECT_TRUE(Gone(service));
  EXPECT_TRUE(Ends(id));
}

TEST_F(ServiceStop, WithoutStopItOnlyDeletes) {
  CopyFolder folder;
  TestService service(folder.path(), L"BwStopSvcKeep", L"BwStopSvcKeep.exe");
  ASSERT_TRUE(service.StartAndWait());
  const DWORD id = service.ProcessId();
  system_info::StopAndDeleteService(L"BwStopSvcKeep", false);
  EXPECT_EQ(service.State(), static_cast<DWORD>(SERVICE_RUNNING))
      << "the service was asked to stop";
  EXPECT_FALSE(stop_test::HasEnded(id));
  // Marked for deletion: it goes once it stops.
  ASSERT_TRUE(service.Stop());
  EXPECT_TRUE(Gone(service)) << "the service was not deleted";
}

TEST_F(ServiceStop, ADeletedStoppedServiceIsGone) {
  CopyFolder folder;
  TestService service(folder.path(), L"BwStopSvcIdle", L"BwStopSvcIdle.exe");
  ASSERT_TRUE(service.Exists());
  system_info::StopAndDeleteService(L"BwStopSvcIdle", true);
  EXPECT_TRUE(Gone(service));
}

TEST_F(ServiceStop, AMissingServiceLeavesTheOthersAlone) {
  CopyFolder folder;
  TestService neighbour(folder.path(), L"BwStopSvcNeighbour", L"BwStopSvcNeighbour.exe");
  ASSERT_TRUE(neighbour.StartAndWait());
  system_info::StopAndDeleteService(L"BwStopSvcNever", true);
  EXPECT_EQ(neighbour.State(), static_cast<DWORD>(SERVICE_RUNNING));
}

TEST_F(ServiceStop, AServiceStuckInStopPendingIsDeletedAfterTheBound) {
  CopyFolder folder;
  TestService service(folder.path(), L"BwStopSvcStuck", L"BwStopSvcStuck.exe", L"stuck");
  ASSERT_TRUE(service.StartAndWait());
  const DWORD id = service.ProcessId();
  {
    CallOnThread stop([] { system_info::StopAndDeleteService(L"BwStopSvcStuck", true, 3); });
    // Between the three polls asked for and the thirty of the default bound.
    ASSERT_TRUE(stop.WaitFinished(20000)) << "the stop did not give up on a stop-pending service";
  }
  EXPECT_EQ(service.State(), static_cast<DWORD>(SERVICE_STOP_PENDING));
  EXPECT_FALSE(stop_test::HasEnded(id)) << "still stop-pending";
  base::UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, id));
  ASSERT_TRUE(process.valid());
  ::TerminateProcess(process.get(), 9);
  EXPECT_TRUE(Gone(service)) << "marked for deletion, gone with its program";
}

TEST(ServiceStopBound, StaysWellInsideTheCallersWait) {
  // The old-service stop is given 50 s in all; the stop-pending poll must leave room for
  // the waits that follow it.
  EXPECT_LE(1 + system_info::kStopPendingPolls + 6 + 5, 45);
}

}  // namespace
