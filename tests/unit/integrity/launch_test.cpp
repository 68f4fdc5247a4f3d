/*
 * Checks that programs start only after the base library accepts them, and that the
 * medium-integrity launch hands a fresh copy of the process token to its starter. The
 * trusted-start tests share a fixture with a loaded base library and two identical copies of
 * cmd.exe, one under an accepted name and one under a refused name. A real start is proved by the
 * exit code or, where no process handle comes back, by a folder the program creates. Most
 * medium-integrity tests pass a recording starter instead, which reads the token and the command
 * line while the launch is still in progress. The refused-file handler is shared by the whole
 * process, so the test that sets it also clears it.
 */
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/scoped_handle.h"
#include "fixture_paths.h"
#include "integrity/medium_integrity_launch.h"
#include "integrity/trusted_launch.h"

namespace {

using integrity_test::FreshCopy;

std::wstring SystemProgram(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  ::GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder) + L"\\" + name;
}

// Waits for an entry to appear in a folder: armed before the program starts, so that no
// change is missed, and woken by the folder's change notification.
class EntryWait {
 public:
  // The filter reports directory names directly in `folder`, not files or subfolders' contents. A
  // marker therefore has to be a folder, made with mkdir; a plain file would not wake the wait.
  EntryWait(const std::wstring& folder, std::wstring entry)
      : entry_(std::move(entry)),
        change_(::FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME)) {}
  ~EntryWait() {
    // A failed registration gives INVALID_HANDLE_VALUE rather than null, so that is the value to
    // test before closing.
    if (change_ != INVALID_HANDLE_VALUE) ::FindCloseChangeNotification(change_);
  }
  // A copy would close the same notification handle a second time.
  EntryWait(const EntryWait&) = delete;
  EntryWait& operator=(const EntryWait&) = delete;

  // True once the entry exists; false when nothing changed for a minute.
  bool Wait() {
    if (change_ == INVALID_HANDLE_VALUE) return false;
    // The entry is looked up before each wait, so one that already exists returns at once. Another
    // folder's creation can also wake the wait, hence the loop; re-arming comes before the next
    // lookup, so a change in between is not lost.
    while (::GetFileAttributesW(entry_.c_str()) == INVALID_FILE_ATTRIBUTES) {
      // The minute applies to each wait, not to the whole call: every unrelated change starts it
      // again.
      if (::WaitForSingleObject(change_, 60000) != WAIT_OBJECT_0) return false;
      ::FindNextChangeNotification(change_);
    }
    return true;
  }

 private:
  std::wstring entry_;
  HANDLE change_;
};

// The fixture base library trusts files whose names start with "trusted"; the programs are
// copies of the system's command interpreter under such names and others.
class TrustedLaunch : public ::testing::Test {
 protected:
  // Both programs have the same bytes, so only the file name can explain a different answer. A
  // failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(base_library.EnsureLoaded(FreshCopy(folder, L"loads_full.dll", L"launch_base.dll")));
    ASSERT_TRUE(::CopyFileW(SystemProgram(L"cmd.exe").c_str(), trusted.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(SystemProgram(L"cmd.exe").c_str(), untrusted.c_str(), FALSE));
  }

  // Runs `program` through the trusted process start; its exit code, or -1 when refused.
  long RunTrusted(const std::wstring& program, const std::wstring& arguments) {
    // The quoted program path comes first because a command line starts with the program's own
    // name; cmd.exe then sees `/c exit 37` as its arguments. The string is a local, writable one
    // since CreateProcessW may change the buffer it is given.
    std::wstring command_line = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!integrity::CreateProcessTrusted(base_library, program.c_str(), &command_line[0], nullptr,
                                         nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                         &startup, &started)) {
      // Saved straight away, because later calls may overwrite the thread's last error.
      last_error = ::GetLastError();
      // The structure was zeroed before the call, so a null handle shows that a refusal left no
      // process behind to close.
      EXPECT_EQ(started.hProcess, nullptr);
      return -1;
    }
    // The caller owns both handles after a successful start; the wrappers close them on return,
    // the unused thread handle included.
    base::UniqueKernelHandle process(started.hProcess);
    base::UniqueKernelHandle thread(started.hThread);
    // The exit code is final only once the process has ended; asked earlier, Windows answers
    // STILL_ACTIVE.
    EXPECT_EQ(::WaitForSingleObject(process.get(), INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    return static_cast<long>(code);
  }

  // Must stay above `trusted` and `untrusted`: members are initialised in declaration order and
  // both paths are built from this folder.
  testing_support::ScratchFolder folder;
  integrity::TovrenBaseExportFuncs base_library;
  const std::wstring trusted = folder.With(L"trusted_tool.exe");
  const std::wstring untrusted = folder.With(L"other_tool.exe");
  DWORD last_error = 0;
};

// The value 37 shows that the arguments reached the program, since a plain success would give 0.
// The absent file has an accepted prefix and still has to end in -1.
TEST_F(TrustedLaunch, TheProcessStartRunsOnlyAcceptedProgramsWithTheirArguments) {
  EXPECT_EQ(RunTrusted(trusted, L"/c exit 37"), 37);
  EXPECT_EQ(RunTrusted(untrusted, L"/c exit 37"), -1);
  EXPECT_EQ(last_error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RunTrusted(folder.With(L"trusted_but_absent.exe"), L"/c exit 0"), -1);
}

// CreateProcessW itself would take the program from the command line when the name is null. The
// trusted start refuses that, even though the line names an accepted program, and reports
// ERROR_NOT_SUPPORTED.
TEST_F(TrustedLaunch, TheProcessStartNeedsAnApplicationName) {
  std::wstring command_line = L"\"" + trusted + L"\" /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  EXPECT_FALSE(integrity::CreateProcessTrusted(base_library, nullptr, &command_line[0], nullptr,
                                               nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                               &started));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(started.hProcess, nullptr);
}

// A default-constructed library has nothing loaded and so accepts no file, not even one with a
// "trusted" name. The shell start returns null and still passes the path to its callback.
TEST_F(TrustedLaunch, WithoutABaseLibraryNothingStarts) {
  integrity::TovrenBaseExportFuncs absent;
  std::wstring command_line = L"\"" + trusted + L"\" /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  EXPECT_FALSE(integrity::CreateProcessTrusted(absent, trusted.c_str(), &command_line[0], nullptr,
                                               nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                               &started));
  std::vector<std::wstring> heard;
  EXPECT_EQ(integrity::ShellExecuteTrusted(absent, nullptr, L"open", trusted.c_str(), L"/c exit 0",
                                           nullptr, SW_HIDE,
                                           [&](const std::wstring& path) { heard.push_back(path); }),
            nullptr);
  EXPECT_EQ(heard, std::vector<std::wstring>{trusted});
}

// The shell start of an accepted file marks its start by creating a folder, which the test
// waits for through a change notification on the scratch folder.
TEST_F(TrustedLaunch, TheShellStartReportsRefusedFilesAndStartsAcceptedOnes) {
  std::vector<std::wstring> heard;
  auto hear = [&](const std::wstring& path) { heard.push_back(path); };
  const std::wstring marker = folder.With(L"started");
  const std::wstring arguments = L"/c mkdir \"" + marker + L"\"";

  EXPECT_EQ(integrity::ShellExecuteTrusted(base_library, nullptr, L"open", untrusted.c_str(),
                                           arguments.c_str(), nullptr, SW_HIDE, hear),
            nullptr);
  EXPECT_EQ(heard, std::vector<std::wstring>{untrusted});
  // Without a callback a refusal is silent, unless start-up set the process-wide handler.
  EXPECT_EQ(integrity::ShellExecuteTrusted(base_library, nullptr, L"open", untrusted.c_str(),
                                           arguments.c_str(), nullptr, SW_HIDE),
            nullptr);
  std::vector<std::wstring> handled;
  // The handler refers to the local `handled`, so it has to be cleared before this test returns.
  // Until then it hears both refusals that come without a callback: the shell start and the
  // medium-integrity launch.
  integrity::SetRefusedFileHandler([&](const std::wstring& path) { handled.push_back(path); });
  EXPECT_EQ(integrity::ShellExecuteTrusted(base_library, nullptr, L"open", untrusted.c_str(),
                                           arguments.c_str(), nullptr, SW_HIDE),
            nullptr);
  EXPECT_FALSE(integrity::LaunchTrustedAtMediumIntegrity(base_library, untrusted, arguments));
  integrity::SetRefusedFileHandler(nullptr);
  EXPECT_EQ(handled, (std::vector<std::wstring>{untrusted, untrusted}));
  // Still 1 from the first refusal, as the later ones were not given `hear`.
  EXPECT_EQ(heard.size(), 1u);

  EntryWait started(folder.path(), marker);
  HINSTANCE result = integrity::ShellExecuteTrusted(base_library, nullptr, L"open", trusted.c_str(),
                                                    arguments.c_str(), nullptr, SW_HIDE, hear);
  // ShellExecute's result is not a real module handle: values above 32 mean success and smaller
  // ones are error codes, hence the comparison as a number.
  EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
  EXPECT_EQ(heard.size(), 1u);
  EXPECT_TRUE(started.Wait()) << "the program did not start";
}

// --- the medium-integrity launch ------------------------------------------------------------

std::wstring SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return {};
  // ConvertSidToStringSidW allocates the text with LocalAlloc. The returned string is built from
  // it before this owner frees it.
  base::UniqueLocalMemory owned(text);
  return text;
}

TEST(MediumIntegrityLaunch, TheLabelIsTheMediumLevelAsAnIntegrityGroup) {
  integrity::MediumIntegrityLabel label;
  ASSERT_TRUE(label.valid());
  EXPECT_EQ(SidText(label.get()->Label.Sid), L"S-1-16-8192");
  EXPECT_EQ(label.get()->Label.Attributes, static_cast<DWORD>(SE_GROUP_INTEGRITY));
  // The size covers the structure and the SID behind it. In a 64-bit build that is 16 bytes plus
  // 12 for a SID with one sub-authority, 28 in all.
  EXPECT_EQ(label.size(), sizeof(TOKEN_MANDATORY_LABEL) + ::GetLengthSid(label.get()->Label.Sid));
}

struct SeenToken {
  int calls = 0;
  // Starts as the type the test does not expect, so the check for TokenPrimary cannot pass unless
  // the starter ran.
  TOKEN_TYPE type = TokenImpersonation;
  LUID token_id{};
  std::wstring user;
  std::wstring command_line;
};

TOKEN_STATISTICS Statistics(HANDLE token) {
  TOKEN_STATISTICS statistics{};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenStatistics, &statistics, sizeof(statistics), &size);
  return statistics;
}

std::wstring UserOf(HANDLE token) {
  // TokenUser writes the structure and the SID it points to into one buffer, so the SID must
  // become text before the buffer goes away. A SID takes at most 68 bytes, so 256 is ample.
  BYTE buffer[256];
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) return {};
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// Reads back the token the launch hands to the process start, and starts nothing. (Wine
// reports its own fixed integrity level for any token, so the level is checked on the
// label above; here the token is checked to be a fresh primary copy of this process's.)
integrity::TokenProcessStarter Recorder(SeenToken* seen) {
  // Keeps the bare pointer, so `seen` must outlive the starter. Everything is copied out as plain
  // values, and the token handle is not used after the call.
  return [seen](HANDLE token, wchar_t* command_line) {
    ++seen->calls;
    seen->command_line = command_line;
    const TOKEN_STATISTICS statistics = Statistics(token);
    seen->type = statistics.TokenType;
    seen->token_id = statistics.TokenId;
    seen->user = UserOf(token);
    return true;
  };
}

TEST(MediumIntegrityLaunch, StartsWithAFreshPrimaryCopyOfTheOwnToken) {
  base::UniqueKernelHandle own;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, own.put()));
  SeenToken seen;
  const std::wstring command_line = L"\"C:\\Program Files\\Tovren\\main.exe\" /install";
  EXPECT_TRUE(integrity::LaunchAtMediumIntegrity(command_line.c_str(), Recorder(&seen)));
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.type, TokenPrimary);
  EXPECT_EQ(seen.user, UserOf(own.get()));
  const LUID own_id = Statistics(own.get()).TokenId;
  // Each token object has its own id, and a duplicate gets a new one. The ids are equal only if
  // both halves are, so the pair is compared as a whole.
  EXPECT_FALSE(seen.token_id.LowPart == own_id.LowPart && seen.token_id.HighPart == own_id.HighPart)
      << "the label must go on a copy, never on the installer's own token";
  EXPECT_EQ(seen.command_line, command_line);
}

// The limit lies between 519 and 520: with its terminating null, a line of 519 characters fills
// 520. An empty line passes, while null and overlong lines are refused before the starter is
// called.
TEST(MediumIntegrityLaunch, TakesCommandLinesOfUpTo519Characters) {
  struct {
    size_t length;
    bool launched;
  } cases[] = {{0, true}, {519, true}, {520, false}, {4000, false}};
  for (const auto& c : cases) {
    SeenToken seen;
    const std::wstring command_line(c.length, L'x');
    EXPECT_EQ(integrity::LaunchAtMediumIntegrity(command_line.c_str(), Recorder(&seen)), c.launched)
        << c.length;
    EXPECT_EQ(seen.calls, c.launched ? 1 : 0) << c.length;
    if (c.launched) {
      EXPECT_EQ(seen.command_line, command_line) << c.length;
    }
  }
  SeenToken seen;
  EXPECT_FALSE(integrity::LaunchAtMediumIntegrity(nullptr, Recorder(&seen)));
  EXPECT_EQ(seen.calls, 0);
}

TEST(MediumIntegrityLaunch, AFailedStartIsAFailedLaunch) {
  // Without a second argument the launch uses its real starter, which fails on the missing
  // program; the next check gets the same result from a starter that returns false.
  EXPECT_FALSE(integrity::LaunchAtMediumIntegrity(L"C:\\no\\such\\program.exe"));
  EXPECT_FALSE(integrity::LaunchAtMediumIntegrity(
      L"anything", [](HANDLE, wchar_t*) { return false; }));
}

TEST_F(TrustedLaunch, TheProductStartsAtMediumIntegrityOnlyWhenTrusted) {
  const std::wstring marker = folder.With(L"medium");
  const std::wstring arguments = L"/c mkdir \"" + marker + L"\"";
  std::vector<std::wstring> heard;
  auto hear = [&](const std::wstring& path) { heard.push_back(path); };
  EXPECT_FALSE(integrity::LaunchTrustedAtMediumIntegrity(base_library, untrusted, arguments, hear));
  EXPECT_EQ(heard, std::vector<std::wstring>{untrusted});

  EntryWait started(folder.path(), marker);
  EXPECT_TRUE(integrity::LaunchTrustedAtMediumIntegrity(base_library, trusted, arguments, hear));
  EXPECT_TRUE(started.Wait()) << "the program did not start";
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
