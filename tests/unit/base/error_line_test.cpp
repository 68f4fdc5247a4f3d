// Failures keep their cause: handle owners leave the thread's last error as it was, and
// the run log's failure lines name the error as number and text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/last_error.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"

namespace {

TEST(HandleOwner, ClosingKeepsTheLastError) {
  // CreateEventW reports failure as null while CreateFileW reports it as INVALID_HANDLE_VALUE, so
  // the two handles need owner types that differ in what counts as empty.
  base::UniqueKernelHandle event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  ASSERT_TRUE(event);
  base::UniqueFileHandle file(::CreateFileW(L"C:\\no such folder\\file", GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  ASSERT_FALSE(file);
  // The cause is read before the event is closed, because a later system call on this thread may
  // replace the last error.
  const DWORD cause = ::GetLastError();
  ASSERT_EQ(cause, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  event.reset();
  EXPECT_EQ(::GetLastError(), cause);
  base::UniqueKernelHandle other(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  ::SetLastError(ERROR_SHARING_VIOLATION);
  // Assigning over an owner that still holds an event is the second way a handle gets closed, and
  // it must keep the error just as reset() does.
  other = base::UniqueKernelHandle();
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

TEST(FailureLine, NamesTheErrorAsNumberAndText) {
  struct Case {
    DWORD error;
    std::wstring expected_start;
  };
  // Small codes are expected in decimal and HRESULT-sized ones in hex: ERROR_CRC is 23, or 0x17,
  // so HRESULT_FROM_WIN32 makes 0x80070017 of it.
  const Case cases[] = {
      {ERROR_ACCESS_DENIED, L"file x (error 5: "},
      {ERROR_SHARING_VIOLATION, L"file x (error 32: "},
      {static_cast<DWORD>(HRESULT_FROM_WIN32(ERROR_CRC)), L"file x (error 0x80070017: "},
  };
  for (const Case& c : cases) {
    const std::wstring line = base::FailureLine(L"file x", c.error);
    EXPECT_EQ(line.compare(0, c.expected_start.size(), c.expected_start), 0) << line.c_str();
    EXPECT_EQ(line.back(), L')') << line.c_str();
    // The one extra character is the closing parenthesis, so a longer line proves that some text
    // stands between the prefix and it.
    EXPECT_GT(line.size(), c.expected_start.size() + 1) << "with the system's text";
    EXPECT_EQ(line.find(L'\n'), std::wstring::npos) << "one line";
    EXPECT_EQ(line.find(base::ErrorText(c.error)), c.expected_start.size());
  }
  // An error the system has no text for keeps its number.
  EXPECT_EQ(base::FailureLine(L"file x", 0x2000FFFF), L"file x (error 0x2000FFFF)");
}

TEST(FailureLine, LoggingKeepsTheLastError) {
  ::SetLastError(ERROR_DISK_FULL);
  base::LogFailure(L"no log open", ERROR_DISK_FULL);
  base::Log(L"no log open");
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

}  // namespace
