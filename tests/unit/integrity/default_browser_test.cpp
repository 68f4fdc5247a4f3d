// The default-browser launch: the executable of a shell command, the browser table, and how
// a browser is started by its row.
#include "integrity/default_browser.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scratch_folder.h"

namespace {

// A quoted command yields the text between its first two quotes, so the arguments behind it are
// dropped. Unquoted, the blank in "Program Files" must not end the path, which is why the last
// backslash matters; with no blank behind it the command comes back whole.
TEST(DefaultBrowser, ExecutableOfAShellCommand) {
  struct Case {
    const wchar_t* command;
    const wchar_t* executable;
  };
  const Case cases[] = {
      {L"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"",
       L"C:\\Program Files\\Mozilla Firefox\\firefox.exe"},
      {L"\"C:\\b\\x.exe\"", L"C:\\b\\x.exe"},
      // Unquoted: cut after the first blank behind the last backslash, which stays.
      {L"C:\\Program Files\\IE\\iexplore.exe -nohome", L"C:\\Program Files\\IE\\iexplore.exe "},
      {L"C:\\b\\x.exe", L"C:\\b\\x.exe"},
      {L"chrome.exe", L"chrome.exe"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integrity::ExtractExecutable(c.command), c.executable);
  }
}

// Order matters because names overlap: "Tovrenchrome.exe" also contains "chrome.exe", so the
// longer name has to be met first or the path would get publisher 1 instead of 5. Case is ignored,
// and a bare "chrome.exe" finds no row because a match at the first character does not count.
TEST(DefaultBrowser, TheTableIsSearchedInOrderPastThePathsFirstCharacter) {
  struct Case {
    const wchar_t* path;
    const wchar_t* row;
    int publisher;
  };
  const Case cases[] = {
      {L"C:\\x\\Tovrenchrome.exe", L"Tovrenchrome.exe", 5},
      {L"C:\\Google\\Chrome\\Application\\CHROME.EXE", L"chrome.exe", 1},
      {L"chrome.exe", L"", 0},
      {L"C:\\x\\Tovrense.exe", L"Tovrense.exe", 5},
      {L"C:\\x\\Tovrenbrowser.exe", L"Tovrenbrowser.exe", 5},
      {L"C:\\Yandex\\browser.exe", L"browser.exe", 3},
      {L"C:\\Opera\\launcher.exe", L"launcher.exe", 2},
      {L"C:\\Mozilla Firefox\\firefox.exe", L"firefox.exe", 6},
      {L"C:\\Windows\\system32\\LaunchWinApp.exe", L"launchwinapp.exe", 0},
      {L"C:\\Internet Explorer\\iexplore.exe", L"iexplore.exe", 0},
      {L"C:\\Other\\surf.exe", L"", 0},
  };
  for (const Case& c : cases) {
    const integrity::BrowserRow& row = integrity::MatchBrowser(c.path);
    EXPECT_EQ(std::wstring(row.name), c.row);
    // Publisher 0 does not mean "no row": iexplore.exe has a row and still gives 0. The empty name
    // is what marks an unmatched path.
    EXPECT_EQ(row.publisher, c.publisher);
  }
}

// Starters that record what would have started.
struct Recorder {
  std::vector<std::wstring> medium, direct, verified;
  bool signer_ok = true;
  bool running = false;

  // The lambdas hold `this`, so the recorder must outlive the starters. They read the flags when
  // called, so a test can change `signer_ok` or `running` between launches, and every set of
  // starters adds to the same vectors.
  integrity::BrowserStarters Starters() {
    integrity::BrowserStarters starters;
    starters.medium_integrity = [this](const wchar_t* line) {
      medium.push_back(line);
      return true;
    };
    starters.direct = [this](wchar_t* line) {
      direct.push_back(line);
      return true;
    };
    starters.is_running = [this](const wchar_t*) { return running; };
    starters.verify_publisher = [this](const std::wstring& path, int) {
      verified.push_back(path);
      return signer_ok;
    };
    return starters;
  }
};

class BrowserLaunch : public ::testing::Test {
 protected:
  // Two bytes are enough, since the file has only to exist: the recorder answers for the signer
  // and nothing is really run.
  std::wstring Browser(const wchar_t* name) {
    const std::wstring path = folder.With(name);
    base::WriteFileBytes(path, "MZ", 2);
    return path;
  }
  testing_support::ScratchFolder folder;
  Recorder recorder;
};

TEST_F(BrowserLaunch, AKnownBrowserStartsOnlyWhenItsSignerIsItsPublisher) {
  const std::wstring chrome = Browser(L"chrome.exe");
  const std::wstring line = integrity::BrowserCommandLine(chrome, L"http://a/");
  EXPECT_EQ(line, L"\"" + chrome + L"\" \"http://a/\"");
  recorder.signer_ok = false;
  EXPECT_FALSE(integrity::LaunchBrowser(chrome.c_str(), line.c_str(), recorder.Starters()));
  EXPECT_TRUE(recorder.medium.empty() && recorder.direct.empty());
  recorder.signer_ok = true;
  EXPECT_TRUE(integrity::LaunchBrowser(chrome.c_str(), line.c_str(), recorder.Starters()));
  EXPECT_EQ(recorder.medium, std::vector<std::wstring>{line});
  // Both the refused and the accepted launch asked for the signer, hence two entries but one
  // start. The outer parentheses keep the comma in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(recorder.verified, (std::vector<std::wstring>{chrome, chrome}));
  // A known name that is not there at all is not started either.
  EXPECT_FALSE(integrity::LaunchBrowser(folder.With(L"gone\\chrome.exe").c_str(), line.c_str(),
                                        recorder.Starters()));
}

// With `running` false the first launch goes to `medium`; once it is true the second goes to
// `direct`. The third is made with `running` still true and yet raises `medium` to 2.
TEST_F(BrowserLaunch, ARunningBrowserOfTheRunningTestStartsDirectly) {
  const std::wstring firefox = Browser(L"firefox.exe");
  const std::wstring line = integrity::BrowserCommandLine(firefox, L"http://a/");
  EXPECT_TRUE(integrity::LaunchBrowser(firefox.c_str(), line.c_str(), recorder.Starters()));
  EXPECT_EQ(recorder.medium.size(), 1u);
  recorder.running = true;
  EXPECT_TRUE(integrity::LaunchBrowser(firefox.c_str(), line.c_str(), recorder.Starters()));
  EXPECT_EQ(recorder.direct, std::vector<std::wstring>{line});
  // The maker's own browser of that kind has no process to hand over to.
  const std::wstring own = Browser(L"Tovrenchrome.exe");
  EXPECT_TRUE(integrity::LaunchBrowser(own.c_str(), own.c_str(), recorder.Starters()));
  EXPECT_EQ(recorder.medium.size(), 2u);
}

TEST_F(BrowserLaunch, AnUnknownBrowserStartsAtMediumIntegrityWithoutASignerCheck) {
  const std::wstring other = Browser(L"surf.exe");
  const std::wstring line = integrity::BrowserCommandLine(other, L"http://a/");
  // Either flag would change the outcome for firefox.exe; an unknown name must ignore both.
  recorder.signer_ok = false;
  recorder.running = true;
  EXPECT_TRUE(integrity::LaunchBrowser(other.c_str(), line.c_str(), recorder.Starters()));
  EXPECT_EQ(recorder.medium, std::vector<std::wstring>{line});
  EXPECT_TRUE(recorder.verified.empty() && recorder.direct.empty());
  // Too long a command line starts nothing.
  const std::wstring long_line(520, L'x');
  // The recorder accepts any line, so the refusal of 520 characters has to come from LaunchBrowser
  // itself.
  EXPECT_FALSE(integrity::LaunchBrowser(other.c_str(), long_line.c_str(), recorder.Starters()));
  EXPECT_FALSE(integrity::LaunchBrowser(nullptr, line.c_str(), recorder.Starters()));
  EXPECT_EQ(recorder.medium.size(), 1u);
}

}  // namespace
