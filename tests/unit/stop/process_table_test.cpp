#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "stop_support.h"
#include "system/process_control.h"

namespace {

using stop_test::CopyFolder;
using stop_test::Program;

TEST(ProcessTable, FindsAProcessByNameInAnyLetterCase) {
  CopyFolder folder;
  Program program(folder, L"BwStopFind.exe", L"sleep 60");
  ASSERT_TRUE(program.started());
  const wchar_t* names[] = {L"BwStopFind.exe", L"bwstopfind.exe", L"BWSTOPFIND.EXE"};
  for (const wchar_t* name : names) {
    DWORD id = 0;
    EXPECT_TRUE(system_info::FindProcess(name, &id, false)) << name;
    EXPECT_EQ(id, program.id()) << name;
    // Cleared so that the second look-up has to supply the id itself.
    id = 0;
    EXPECT_TRUE(system_info::WorkerProcessTable().Find(name, &id)) << name;
    EXPECT_EQ(id, program.id()) << name;
  }
  // The id pointer may be null when only the presence matters.
  EXPECT_TRUE(system_info::ScriptProcessTable().Find(L"bwstopfind.exe", nullptr));
}

TEST(ProcessTable, MissesNamesThatDoNotRunExactly) {
  CopyFolder folder;
  Program program(folder, L"BwStopMiss.exe", L"sleep 60");
  ASSERT_TRUE(program.started());
  // Near misses on both sides: a letter short, no extension, an extension too many, and an empty
  // name.
  const wchar_t* names[] = {L"BwStopMis.exe", L"BwStopMiss", L"BwStopMiss.exe.exe", L"", L"x"};
  for (const wchar_t* name : names) {
    // A value no look-up would have put there, so any write on a miss shows up.
    DWORD id = 12345;
    EXPECT_FALSE(system_info::FindProcess(name, &id)) << name;
    EXPECT_EQ(id, 12345u) << "id untouched on a miss: " << name;
  }
}

TEST(ProcessTable, EveryLookUpSeesTheProcessesOfThatMoment) {
  CopyFolder folder;
  DWORD id = 0;
  {
    // The program lives only in this inner scope, so the look-ups after it must no longer find the
    // name they found here.
    Program program(folder, L"BwStopFresh.exe", L"sleep 60");
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(system_info::FindProcess(L"BwStopFresh.exe", &id));
  }
  EXPECT_FALSE(system_info::FindProcess(L"BwStopFresh.exe", &id, false));
  EXPECT_FALSE(system_info::WorkerProcessTable().Find(L"BwStopFresh.exe", &id));
}

TEST(ProcessTable, TheLastOfTwoInSnapshotOrderWins) {
  CopyFolder folder;
  Program first(folder, L"BwStopTwin.exe", L"sleep 60");
  Program second(folder, L"BwStopTwin.exe", L"sleep 60");
  ASSERT_TRUE(first.started() && second.started());
  // Snapshot order decides, not start order, so the expected id is read from a snapshot.
  std::vector<DWORD> ids = stop_test::IdsInSnapshot(L"BwStopTwin.exe");
  ASSERT_EQ(ids.size(), 2u);
  DWORD id = 0;
  ASSERT_TRUE(system_info::FindProcess(L"BwStopTwin.exe", &id));
  EXPECT_EQ(id, ids.back());
}

TEST(ProcessTable, LookUpsFromSeveralThreadsAtOnce) {
  CopyFolder folder;
  Program program(folder, L"BwStopShared.exe", L"sleep 60");
  ASSERT_TRUE(program.started());
  // Each of the six threads counts in its own slot, so no lock is needed, and the slots are read
  // only after the joins. A look-up scores only with the right id, and all 15 must.
  std::vector<int> hits(6, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < hits.size(); ++t) {
    threads.emplace_back([&hits, &program, t] {
      for (int i = 0; i < 15; ++i) {
        DWORD id = 0;
        if (system_info::WorkerProcessTable().Find(L"bwstopshared.exe", &id) && id == program.id())
          ++hits[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : hits) EXPECT_EQ(count, 15);
}

TEST(KillProcess, EndsTheProcessWithExitCodeZero) {
  CopyFolder folder;
  Program program(folder, L"BwStopKill.exe", L"sleep 60");
  ASSERT_TRUE(program.started());
  // The call may return before the process has fully ended, hence the wait on the next line.
  EXPECT_TRUE(system_info::KillProcess(program.id()));
  EXPECT_EQ(program.ExitCodeWithin(5000), 0u);
  EXPECT_FALSE(system_info::FindProcess(L"BwStopKill.exe", nullptr));
}

TEST(KillProcess, FailsForAProcessThatIsNotThere) {
  // Id 0 belongs to the system's idle process, which cannot be opened.
  for (DWORD id : {DWORD{0}, DWORD{0x7FFFFFF0}, DWORD{0xFFFFFFF0}})
    EXPECT_FALSE(system_info::KillProcess(id)) << id;
}

}  // namespace
