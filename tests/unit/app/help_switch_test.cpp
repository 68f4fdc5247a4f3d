#include "app/help_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "base/status_codes.h"

namespace {

using app::HelpRequest;

struct HelpCase {
  const wchar_t* command_line;
  HelpRequest expected;
};

class HelpRequestedTest : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpRequestedTest, KnowsEveryHelpSwitchAndTheSilentOnes) {
  EXPECT_EQ(app::HelpRequested(GetParam().command_line), GetParam().expected)
      << testing::PrintToString(std::wstring(GetParam().command_line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpRequestedTest,
    testing::Values(HelpCase{L"/?", HelpRequest::kHelp}, HelpCase{L"/HELP", HelpRequest::kHelp},
                    HelpCase{L"/h", HelpRequest::kHelp}, HelpCase{L"-h", HelpRequest::kHelp},
                    HelpCase{L"-?", HelpRequest::kHelp}, HelpCase{L"--help", HelpRequest::kHelp},
                    HelpCase{L"/show /?", HelpRequest::kHelp},
                    // With any silent switch a deployment tool runs it: no install, no box.
                    HelpCase{L"/s /?", HelpRequest::kHelpWithSilentRun},
                    HelpCase{L"/s:D:\\Apps /help", HelpRequest::kHelpWithSilentRun},
                    HelpCase{L"/quiet -h", HelpRequest::kHelpWithSilentRun},
                    HelpCase{L"-s --help", HelpRequest::kHelpWithSilentRun},
                    HelpCase{L"/verysilent /h", HelpRequest::kHelpWithSilentRun},
                    HelpCase{L"/silent -?", HelpRequest::kHelpWithSilentRun},
                    HelpCase{L"", HelpRequest::kNone}, HelpCase{L"/s", HelpRequest::kNone},
                    HelpCase{L"h help ?", HelpRequest::kNone},
                    HelpCase{L"-help --h /hx /helpme", HelpRequest::kNone}));

TEST(ExitCodes, TheNewCodesAreNamedAndARestartCodeIsNot) {
  EXPECT_TRUE(app::IsNamedExitCode(base::kExitHelpWithSilentRun));
  EXPECT_TRUE(app::IsNamedExitCode(base::kExitNoMainWindow));
  EXPECT_TRUE(app::IsNamedExitCode(505)) << "inside the range of conflicts";
  EXPECT_FALSE(app::IsNamedExitCode(3010));
  EXPECT_FALSE(app::IsNamedExitCode(508));
  EXPECT_NE(app::ExitCodeMeaning(base::kExitHelpWithSilentRun), L"unknown exit code");
  EXPECT_EQ(app::ExitCodeMeaning(3010), L"unknown exit code");
}

TEST(HelpText, ListsEverySwitchAWayOfDeployingNeeds) {
  const std::wstring text = app::HelpText();
  for (const wchar_t* shown : {L"/quiet", L"/silent", L"/verysilent", L"-s", L"/restartcode:<n>",
                               L"/h", L"-?", L"-h", L"--help", L"104"})
    EXPECT_NE(text.find(shown), std::wstring::npos) << testing::PrintToString(std::wstring(shown));
}

}  // namespace
