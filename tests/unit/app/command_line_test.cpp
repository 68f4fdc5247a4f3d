#include "app/command_line.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "support/file_scratch.h"

namespace {

using Options = std::map<std::wstring, std::wstring>;

struct ParseCase {
  const wchar_t* command_line;
  Options expected;  // every option the parser must find, with its value
  std::vector<std::wstring> absent;
};

class ParseOptionsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseOptionsTest, FindsExactlyTheGivenOptions) {
  const ParseCase& c = GetParam();
  app::CommandLineOptions options;
  ASSERT_TRUE(options.ParseOptions(c.command_line, L':'));
  for (const auto& [name, value] : c.expected) {
    auto found = options.GetOption(name);
    ASSERT_TRUE(found.has_value()) << name;
    EXPECT_EQ(*found, value) << name;
  }
  for (const auto& name : c.absent) EXPECT_FALSE(options.GetOption(name).has_value()) << name;
}

// Command lines as the entry point receives them: without the program name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOptionsTest,
    testing::Values(
        ParseCase{L"/S:C:\\X", {{L"s", L"C:\\X"}}, {L"S"}},
        ParseCase{L"x /s:\"C:\\My Folder\"", {{L"s", L"C:\\My Folder"}}, {}},
        // A backslash before the closing quote escapes it: the splitting leaves the quote
        // at the end of the value, and the parser trims it.
        ParseCase{L"x /s:\"C:\\My Folder\\\"", {{L"s", L"C:\\My Folder"}}, {}},
        ParseCase{L"/s", {{L"s", L""}}, {}},
        // A quoted value in the first token keeps its blank.
        ParseCase{L"/s:\"C:\\My Folder\" /show", {{L"s", L"C:\\My Folder"}, {L"show", L""}}, {}},
        // A dash switch is an option only whole and only when it is one of the habitual
        // ones; it never stands for its slash form.
        ParseCase{L"x -s s /show", {{L"show", L""}, {L"-s", L""}}, {L"s"}},
        ParseCase{L"-S -H --HELP -?", {{L"-s", L""}, {L"-h", L""}, {L"--help", L""}, {L"-?", L""}},
                  {L"s", L"h", L"help", L"?"}},
        ParseCase{L"-s:C:\\X -silent --s -quiet -", {}, {L"-s", L"-s:c:\\x", L"-silent", L"--s",
                                                      L"-quiet", L"-", L"s"}},
        ParseCase{L"x /c:AA /c:BB", {{L"c", L"BB"}}, {}},
        ParseCase{L"/s:D:\\Apps /pmode:254 /regmode:Custom", {{L"s", L"D:\\Apps"}, {L"pmode", L"254"},
                                                             {L"regmode", L"Custom"}}, {}},
        ParseCase{L"x /post:wait:later", {{L"post", L"wait:later"}}, {}},
        ParseCase{L"x /:value", {}, {L""}},  // stored, but an empty name is never found
        ParseCase{L"x /POST:WAIT", {{L"post", L"WAIT"}}, {}}));

TEST(ParseOptions, EmptyCommandLineParsesWithoutOptions) {
  app::CommandLineOptions options;
  EXPECT_TRUE(options.ParseOptions(L"", L':'));
  EXPECT_TRUE(options.empty());
}

// A second run of this program, with a switch on its command line, parses its own
// command line and writes down what it found in the file BW_PARSE_CHILD names.
TEST(ParseOptionsChild, ReadsItsOwnCommandLine) {
  const char* record = std::getenv("BW_PARSE_CHILD");
  if (!record) GTEST_SKIP() << "started by ParseOptions.NullFallsBackToTheProcessCommandLine";
  app::CommandLineOptions options;
  ASSERT_TRUE(options.ParseOptions(nullptr, L':'));
  const std::wstring value = options.GetOption(L"bwprobe").value_or(L"<none>");
  file_test::WriteText(base::Utf8ToWide(record), std::string(value.begin(), value.end()));
}

TEST(ParseOptions, NullFallsBackToTheProcessCommandLine) {
  app::CommandLineOptions own;
  ASSERT_TRUE(own.ParseOptions(nullptr, L':'));
  EXPECT_FALSE(own.GetOption(L"bwprobe").has_value()) << "this run was started without it";

  testing_support::ScratchFolder folder;
  const std::wstring record = folder.With(L"child.txt");
  std::wstring command = L"\"" + base::ModulePath() +
                         L"\" --gtest_filter=ParseOptionsChild.* \"/bwprobe:child value\"";
  ::SetEnvironmentVariableW(L"BW_PARSE_CHILD", record.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  const BOOL started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &info);
  ::SetEnvironmentVariableW(L"BW_PARSE_CHILD", nullptr);
  ASSERT_TRUE(started);
  base::UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  EXPECT_EQ(file_test::ReadText(record), "child value");
}

}  // namespace
