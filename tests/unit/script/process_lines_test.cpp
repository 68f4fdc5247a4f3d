/*
 * Runs process lines against real copies of the helper program and checks which of them end a
 * process and when the call waits. A line's second field is matched against the bare file name,
 * ignoring case but not blanks. Timing is checked by running the line on a second thread, so that
 * a wait shows up as a call that has not finished.
 */
#include <gtest/gtest.h>

#include "script/fields.h"
#include "script/process_ops.h"
#include "support/waiting.h"
#include "test_support.h"

namespace {

using script_test::RunningCopy;
using testing_support::CallOnThread;
using testing_support::ScratchFolder;

// Matching ignores case but is otherwise exact: a leading blank or a full path finds nothing and
// returns false.
TEST(FindAllProcesses, EveryProcessOfTheNameAnyCase) {
  ScratchFolder folder;
  RunningCopy first(folder.path(), L"BwFindMe.exe");
  ::CreateDirectoryW(folder.With(L"b").c_str(), nullptr);
  // File names on Windows ignore case, so a second copy under this name needs a folder of its own.
  RunningCopy second(folder.With(L"b"), L"bwfindme.exe");
  ASSERT_TRUE(first.started() && second.started());
  std::vector<DWORD> ids;
  ASSERT_TRUE(script::FindAllProcesses(L"BWFINDME.EXE", &ids));
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_FALSE(script::FindAllProcesses(L" bwfindme.exe", &ids));
  EXPECT_FALSE(script::FindAllProcesses(folder.With(L"BwFindMe.exe"), &ids));
}

TEST(ProcessLines, TerminateEndsEveryProcessOfTheName) {
  ScratchFolder folder;
  RunningCopy first(folder.path(), L"BwTerm.exe");
  ::CreateDirectoryW(folder.With(L"b").c_str(), nullptr);
  RunningCopy second(folder.With(L"b"), L"BwTerm.exe");
  ASSERT_TRUE(first.started() && second.started());
  EXPECT_TRUE(script::RunProcessLine({L"terminate", L"bwterm.EXE"}));
  EXPECT_TRUE(first.EndsWithin(5000));
  EXPECT_TRUE(second.EndsWithin(5000));
}

struct SparedCase {
  const char* name;
  // A function rather than ready fields, because the full-path case needs the scratch folder,
  // which is known only at run time.
  script::Fields (*line)(const std::wstring& folder);
};

TEST(ProcessLines, LinesThatEndNothing) {
  ScratchFolder folder;
  // One copy serves all the cases, since each of them must leave it running.
  RunningCopy copy(folder.path(), L"BwSpared.exe");
  ASSERT_TRUE(copy.started());
  const SparedCase cases[] = {
      {"one field", [](const std::wstring&) { return script::Fields{L"BwSpared.exe"}; }},
      {"full path", [](const std::wstring& f) { return script::Fields{L"terminate", f + L"\\BwSpared.exe"}; }},
      {"leading blank", [](const std::wstring&) { return script::Fields{L"terminate", L" BwSpared.exe"}; }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(script::RunProcessLine(c.line(folder.path()))) << c.name;
    EXPECT_FALSE(copy.EndsWithin(300)) << c.name;
  }
}

// The first field does not decide whether the process is ended: even an unknown word does it, as
// long as a second field names the program.
TEST(ProcessLines, AnyFirstFieldEndsTheProcess) {
  ScratchFolder folder;
  RunningCopy copy(folder.path(), L"BwAnyOp.exe");
  ASSERT_TRUE(copy.started());
  EXPECT_TRUE(script::RunProcessLine({L"whatever", L"BwAnyOp.exe"}));
  EXPECT_TRUE(copy.EndsWithin(5000));
}

// A wait far longer than any bound below: a line that waited would be caught.
const wchar_t kLongWait[] = L"600000";

TEST(ProcessLines, WaitOnlyAfterEndingAndOnlyWithThreeFields) {
  ScratchFolder folder;
  {
    // The call runs on its own thread so that the test can put a bound on it; made directly, a
    // wrong wait would hold the test for 600 seconds.
    CallOnThread line([] {
      EXPECT_FALSE(script::RunProcessLine({L"terminate_and_wait", L"BwNotRunning.exe", kLongWait}));
    });
    EXPECT_TRUE(line.WaitFinished()) << "a line whose process does not run waited";
  }

  RunningCopy four(folder.path(), L"BwWaitFour.exe");
  ASSERT_TRUE(four.started());
  {
    CallOnThread line([] {
      EXPECT_TRUE(
          script::RunProcessLine({L"terminate_and_wait", L"BwWaitFour.exe", kLongWait, L"x"}));
    });
    EXPECT_TRUE(line.WaitFinished()) << "a line of four fields waited";
    EXPECT_TRUE(four.EndsWithin(5000));
  }

  RunningCopy three(folder.path(), L"BwWaitThree.exe");
  ASSERT_TRUE(three.started());
  // Three fields with a running process is the one combination that waits. The operation name is
  // in mixed case to show that case does not matter here either.
  CallOnThread line([] {
    EXPECT_TRUE(script::RunProcessLine({L"Terminate_And_Wait", L"BwWaitThree.exe", L"3000"}));
  });
  ASSERT_TRUE(three.EndsWithin(testing_support::kEventBoundMs));
  // The process has already ended while the 3000 ms wait is still running, so the call must be
  // unfinished now and finish later.
  EXPECT_FALSE(line.Finished()) << "the line did not wait after ending the process";
  EXPECT_TRUE(line.WaitFinished());
}

}  // namespace
