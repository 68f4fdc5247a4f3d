/*
 * Checks the answer to whether a process may go ahead, given as 0 or 1 with the reason in the
 * thread's last error. System processes and a refusal both give 0, so only the last error tells
 * them apart. It is cleared before each call, so a stale code cannot pass.
 */
#include <gtest/gtest.h>

#include "base/scoped_handle.h"
#include "engine/self_protection_query.h"

namespace {

TEST(SelfProtection, SystemProcessesAreNeverTrusted) {
  for (DWORD id : {DWORD{0}, DWORD{1}, DWORD{4}}) {
    ::SetLastError(0);
    EXPECT_EQ(engine::IsTrustedBySelfProtection(id), 0u) << id;
    EXPECT_EQ(::GetLastError(), engine::kTrustSystemProcess) << id;
  }
}

TEST(SelfProtection, WithoutTheDriverEveryoneMayGoAhead) {
  // Id 5 sits just above 4, the highest id treated as a system process above.
  for (DWORD id : {DWORD{5}, ::GetCurrentProcessId()}) {
    ::SetLastError(0);
    EXPECT_EQ(engine::IsTrustedBySelfProtection(id), 1u) << id;
    EXPECT_EQ(::GetLastError(), engine::kTrustNoDriver) << id;
  }
}

// A device that opens but does not understand the request answers nothing, which is no.
TEST(SelfProtection, ADeviceThatDoesNotAnswerRefuses) {
  const wchar_t kPipe[] = L"\\\\.\\pipe\\bw_stop_trust_test";
  // A pipe can be opened like a device but does not know the driver's request.
  base::UniqueFileHandle server(::CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                                   64, 64, 0, nullptr));
  ASSERT_TRUE(server.valid());
  ::SetLastError(0);
  EXPECT_EQ(engine::IsTrustedBySelfProtection(::GetCurrentProcessId(), kPipe), 0u);
  EXPECT_EQ(::GetLastError(), engine::kTrustRefused);
}

}  // namespace
