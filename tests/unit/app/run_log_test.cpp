/*
 * Checks the run log through the bytes that reach the disk. Tests open a log in a scratch folder,
 * write to it with base::Log and read it back, often while it is still open. ReadShared fetches
 * the bytes and Lines checks their layout and strips the time stamps, so the tests compare plain
 * text. The log is one state shared by the whole process, which is why the fixture closes it after
 * each test.
 */
#include "base/run_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "base/scoped_handle.h"
#include "support/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

// The log's bytes, read while the log may still hold the file open for writing.
std::string ReadShared(const std::wstring& path) {
  // The log may still have the file open for writing, so this open must share write access;
  // without FILE_SHARE_WRITE it would fail with a sharing violation.
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  if (!file) return "<unreadable>";
  // At most 1 MiB is read. The largest log here, 200 lines of 226 bytes, is about 45 KB.
  std::string bytes(1 << 20, '\0');
  DWORD read = 0;
  ::ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  return bytes;
}

// The lines after the byte-order mark, without their time stamps.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  size_t at = 3;
  for (size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = bytes.substr(at, end - at);
    // "2026-12-18 23:59:01.123 "
    EXPECT_GE(line.size(), 24u) << line;
    EXPECT_EQ(line[4], '-') << line;
    // The stamp takes 23 characters and a blank, so the text starts at index 24.
    lines.push_back(line.substr(24));
  }
  // After the loop, at is just past the last line break, so it equals the size when no unfinished
  // text follows.
  EXPECT_EQ(at, bytes.size()) << "the last line is not ended";
  return lines;
}

class RunLog : public testing::Test {
 protected:
  // Runs before folder_ is destroyed, so the log file is no longer held open when the scratch
  // folder goes away.
  void TearDown() override { base::CloseRunLog(); }
  ScratchFolder folder_;
};

TEST_F(RunLog, WithoutALogLinesAreDropped) {
  base::Log(L"nowhere");
  EXPECT_FALSE(base::RunLogOpen());
}

TEST_F(RunLog, EveryLineIsInTheFileAsSoonAsItIsLoggedInUtf8) {
  // The old text has no line breaks and is longer than the first new line, so leftovers from a log
  // that was not emptied would show up in Lines.
  const std::wstring path = folder_.WriteFile(L"run.log", "an older run's text, longer than this");
  ASSERT_TRUE(base::OpenRunLog(path));
  base::Log(L"options: /s:C:\\Программы");
  // The carriage return and the line feed each become a blank, hence the two blanks in the
  // expected line.
  base::Log(L"a value with\r\na line break stays on one line");
  // Still open: a run killed now leaves these lines.
  EXPECT_EQ(Lines(ReadShared(path)),
            (std::vector<std::string>{"options: /s:C:\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80"
                                      "\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B",
                                      "a value with  a line break stays on one line"}));
  base::CloseRunLog();
  base::Log(L"after the end");
  EXPECT_EQ(Lines(ReadShared(path)).size(), 2u);
}

TEST_F(RunLog, AContinuedLogKeepsWhatWasThere) {
  const std::wstring path = folder_.With(L"continued.log");
  ASSERT_TRUE(base::OpenRunLog(path));
  base::Log(L"the starter");
  base::CloseRunLog();
  // The second argument keeps the old content. A second byte-order mark here would shift the stamp
  // by three bytes and fail the dash check in Lines.
  ASSERT_TRUE(base::OpenRunLog(path, true));
  base::Log(L"the elevated copy");
  EXPECT_EQ(Lines(ReadShared(path)), (std::vector<std::string>{"the starter", "the elevated copy"}));
}

TEST_F(RunLog, LinesOfSeveralThreadsStayWhole) {
  const std::wstring path = folder_.With(L"threads.log");
  ASSERT_TRUE(base::OpenRunLog(path));
  const std::wstring line(200, L'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // The threads use line by reference, which holds because they are joined before it goes out
      // of scope.
      for (int i = 0; i < 50; ++i) base::Log(line);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> lines = Lines(ReadShared(path));
  // Four threads with 50 lines each give 200. Mixed writes would change this count or the length
  // of some line.
  EXPECT_EQ(lines.size(), 200u);
  for (const std::string& logged : lines) EXPECT_EQ(logged, std::string(200, 'x'));
}

TEST_F(RunLog, RefusesAPathThatIsNotAPlainFileOfItsOwn) {
  // The hard link is a second name for this file, so opening it as a log could empty or overwrite
  // the content checked at the end.
  const std::wstring protected_file = folder_.WriteFile(L"protected.dat", "keep me");
  const std::wstring hard_link = folder_.With(L"hard.log");
  ASSERT_TRUE(::CreateHardLinkW(hard_link.c_str(), protected_file.c_str(), nullptr));
  ::CreateDirectoryW(folder_.With(L"folder.log").c_str(), nullptr);
  for (const std::wstring& path : {hard_link, folder_.With(L"folder.log"),
                                   folder_.With(L"missing\\run.log")}) {
    EXPECT_FALSE(base::OpenRunLog(path)) << testing::PrintToString(path);
    EXPECT_FALSE(base::RunLogOpen());
  }
  EXPECT_EQ(ReadShared(protected_file), "keep me");
}

}  // namespace
