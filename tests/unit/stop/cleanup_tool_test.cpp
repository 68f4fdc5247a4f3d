/*
 * Checks how the engine tells that the cleanup tool is running, by creating objects under the
 * tool's mutex name and asking again. Existence of the name is what counts: a mutex that cannot be
 * opened and an object of another type must both give yes. The tests share one name, so each
 * handle has to be closed before the next test starts.
 */
#include "engine/cleanup_tool.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include "base/scoped_handle.h"
#include "engine/conflict_checks.h"
#include "stop_support.h"

namespace {

const wchar_t kToolMutex[] = L"Local\\VantorCleanupPlusWorking";

// The mutex lives in the session of the shared prefix, where other suites ask about it.
class CleanupTool : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << stop_test::kPrivatePrefixOnly;
  }
};

TEST_F(CleanupTool, NotRunningWithoutItsMutex) {
  EXPECT_FALSE(engine::IsCleanupToolRunning());
  EXPECT_EQ(engine::BusyCheck().kind, 0);
}

TEST_F(CleanupTool, RunningWhileItsMutexExists) {
  base::UniqueKernelHandle mutex(::CreateMutexW(nullptr, TRUE, kToolMutex));
  ASSERT_TRUE(mutex.valid());
  EXPECT_TRUE(engine::IsCleanupToolRunning());
  data::CheckResult busy = engine::BusyCheck();
  EXPECT_EQ(busy.kind, 1);
  EXPECT_EQ(busy.code, 1001);
  EXPECT_EQ(busy.key, L"ERROR_RUNNING_DIROZODAV");
  // This closes the only handle, and with it Windows removes the name.
  mutex.reset();
  EXPECT_FALSE(engine::IsCleanupToolRunning());
}

TEST_F(CleanupTool, AMutexThatMayNotBeOpenedCountsAsRunning) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // D: alone is an access list without entries, which denies everyone; no list at all would let
  // everyone in.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
  base::UniqueLocalMemory descriptor_owner(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  base::UniqueKernelHandle mutex(::CreateMutexW(&attributes, FALSE, kToolMutex));
  ASSERT_TRUE(mutex.valid());
  // Proves the setup first: were the mutex open to this process, the test would pass without
  // reaching the denied case.
  base::UniqueKernelHandle probe(::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kToolMutex));
  ASSERT_FALSE(probe.valid()) << "the empty access list must keep others out";
  ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(engine::IsCleanupToolRunning());
}

TEST_F(CleanupTool, AnotherObjectOfThatNameCountsAsRunning) {
  // Opening an event's name as a mutex fails with an error other than not found.
  base::UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, kToolMutex));
  ASSERT_TRUE(event.valid());
  EXPECT_TRUE(engine::IsCleanupToolRunning());
}

}  // namespace
