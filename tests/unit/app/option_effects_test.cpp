#include "app/option_effects.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct DirCase {
  const wchar_t* value;
  const wchar_t* expected;
};

class InstallDirFromOptionTest : public testing::TestWithParam<DirCase> {};

TEST_P(InstallDirFromOptionTest, AppendsTheProductFolderUnlessNamed) {
  EXPECT_EQ(app::InstallDirFromOption(GetParam().value), GetParam().expected);
}

// In these rows a last folder called Bright, Brightwall or CorvaneAV counts as the product folder
// and keeps its own spelling. Brightwall2 is no match, so Brightwall is added below it.
INSTANTIATE_TEST_SUITE_P(Cases, InstallDirFromOptionTest,
                         testing::Values(DirCase{L"D:\\Apps", L"D:\\Apps\\Brightwall"},
                                         DirCase{L"D:\\Apps\\Bright\\", L"D:\\Apps\\Bright"},
                                         DirCase{L"D:\\Apps\\brightWALL", L"D:\\Apps\\brightWALL"},
                                         DirCase{L"D:\\CorvaneAV", L"D:\\CorvaneAV"},
                                         DirCase{L"D:\\Apps\\Brightwall2",
                                                 L"D:\\Apps\\Brightwall2\\Brightwall"},
                                         // Only one trailing backslash goes.
                                         DirCase{L"D:\\Apps\\\\", L"D:\\Apps\\\\Brightwall"},
                                         DirCase{L"C:\\My Folder", L"C:\\My Folder\\Brightwall"}));

struct ModeCase {
  const wchar_t* pmode;
  const wchar_t* regmode;
  int expected_mode;
  const wchar_t* expected_regmode;
};

class ProductModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(ProductModeTest, ValidatesTheMode) {
  auto exists = [](const std::wstring& name) { return name == L"CustomMode_EnableBD_Audit"; };
  app::ProductMode mode = app::ProductModeFromOptions(GetParam().pmode, GetParam().regmode, exists);
  EXPECT_EQ(mode.pmode, GetParam().expected_mode);
  EXPECT_EQ(mode.regmode, GetParam().expected_regmode);
}

// Modes 1 and 2 pass, and 254 passes when regmode names an existing section. The other values fall
// back to 2 with an empty regmode. The text is read as a leading number: in "  +1x" the blanks and
// the sign are accepted and reading stops at x, which gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, ProductModeTest,
                         testing::Values(ModeCase{L"1", L"", 1, L""}, ModeCase{L"2", L"", 2, L""},
                                         ModeCase{L"7", L"", 2, L""}, ModeCase{L"0", L"", 2, L""},
                                         ModeCase{L"abc", L"", 2, L""},
                                         ModeCase{L"  +1x", L"", 1, L""},
                                         ModeCase{L"254", L"", 2, L""},
                                         ModeCase{L"254", L"NoSuchSection", 2, L""},
                                         ModeCase{L"254", L"CustomMode_EnableBD_Audit", 254,
                                                  L"CustomMode_EnableBD_Audit"}));

class ApplyOptionsTest : public testing::Test {
 protected:
  void Apply(const wchar_t* command_line) {
    app::CommandLineOptions options;
    // ASSERT_TRUE leaves just this helper: after a failed parse no option is applied, and the
    // calling test goes on with config_ and flags_ unchanged.
    ASSERT_TRUE(options.ParseOptions(command_line, L':'));
    app::OptionHooks hooks;
    hooks.script_section_exists = [](const std::wstring& name) { return name == L"Custom"; };
    // Counts the calls instead of waiting, so a test can tell whether the wait was started.
    hooks.quiet_system_wait = [this] { ++waits_; };
    app::ApplyOptions(options, config_, flags_, hooks);
  }

  data::CLangConfig config_;
  engine::RunFlags flags_;
  int waits_ = 0;
};

TEST_F(ApplyOptionsTest, SilentWithFolderWhenNotInstalled) {
  Apply(L"/s:D:\\Apps");
  EXPECT_TRUE(flags_.silent);
  EXPECT_EQ(config_.install_dir, L"D:\\Apps\\Brightwall");
  EXPECT_TRUE(config_.path_given);
}

TEST_F(ApplyOptionsTest, InstalledFolderWinsOverTheGivenOne) {
  config_.installed = true;
  config_.install_dir = L"C:\\Old\\Brightwall";
  Apply(L"/s:D:\\Apps");
  EXPECT_TRUE(flags_.silent);
  EXPECT_EQ(config_.install_dir, L"C:\\Old\\Brightwall");
  EXPECT_FALSE(config_.path_given);
}

TEST_F(ApplyOptionsTest, ChannelAndModes) {
  config_.channel = L"RU.3001.1001";
  config_.pmode = 1;
  Apply(L"x /c:EN.1000.2000 /pmode:254 /regmode:Custom /ent /autodeploy /show");
  EXPECT_EQ(config_.channel, L"EN.1000.2000");
  EXPECT_EQ(config_.pmode, 254);
  EXPECT_EQ(config_.regmode, L"Custom");
  EXPECT_TRUE(flags_.ent);
  EXPECT_TRUE(flags_.autodeploy);
  EXPECT_TRUE(flags_.show);
  EXPECT_FALSE(flags_.silent);
}

TEST_F(ApplyOptionsTest, EmptyValuesKeepTheTable) {
  config_.channel = L"RU.3001.1001";
  // Mode 1 differs from the fallback 2, so a mode that is still 1 afterwards shows that the empty
  // /pmode did not go through the fallback.
  config_.pmode = 1;
  Apply(L"x /c /pmode");
  EXPECT_EQ(config_.channel, L"RU.3001.1001");
  EXPECT_EQ(config_.pmode, 1);
}

TEST_F(ApplyOptionsTest, PostWaitRunsTheQuietWaitOnlyForWait) {
  Apply(L"x /post:later");
  EXPECT_TRUE(flags_.post);
  EXPECT_FALSE(flags_.post_wait);
  EXPECT_EQ(waits_, 0);
  // flags_ and waits_ carry over from the first Apply, so a count of 1 here belongs to this call
  // alone. The value is matched without regard to case.
  Apply(L"x /post:WAIT");
  EXPECT_TRUE(flags_.post_wait);
  EXPECT_EQ(waits_, 1);
}

class SilentSwitchTest : public ApplyOptionsTest,
                         public testing::WithParamInterface<const wchar_t*> {};

// The switches administrators know from other installers: silent as /s, with no folder.
TEST_P(SilentSwitchTest, MakesTheRunSilentWithoutAFolder) {
  Apply(GetParam());
  EXPECT_TRUE(flags_.silent);
  EXPECT_TRUE(config_.install_dir.empty());
  EXPECT_FALSE(config_.path_given);
}

INSTANTIATE_TEST_SUITE_P(Switches, SilentSwitchTest,
                         testing::Values(L"/quiet", L"/SILENT", L"/verysilent", L"-s", L"-S",
                                         L"/quiet:D:\\Apps", L"/s"));

TEST_F(ApplyOptionsTest, OnlySNamesTheFolder) {
  Apply(L"/quiet /s:D:\\Apps -s");
  EXPECT_TRUE(flags_.silent);
  EXPECT_EQ(config_.install_dir, L"D:\\Apps\\Brightwall");
}

TEST_F(ApplyOptionsTest, OtherDashOrBareWordsStayInteractive) {
  Apply(L"x s quiet -quiet -silent --s /sx");
  EXPECT_FALSE(flags_.silent);
}

struct RestartCodeCase {
  const wchar_t* value;
  std::optional<int> code;
};

class RestartCodeTest : public testing::TestWithParam<RestartCodeCase> {};

TEST_P(RestartCodeTest, TakesOnlyAFreeNumber) {
  EXPECT_EQ(app::RestartExitCodeFromValue(GetParam().value), GetParam().code)
      << testing::PrintToString(std::wstring(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RestartCodeTest,
    testing::Values(RestartCodeCase{L"3010", 3010}, RestartCodeCase{L"1641", 1641},
                    RestartCodeCase{L"1", 1}, RestartCodeCase{L"65535", 65535},
                    RestartCodeCase{L"0", std::nullopt},       // success itself
                    RestartCodeCase{L"65536", std::nullopt},   // past the range
                    RestartCodeCase{L"0003010", std::nullopt},  // too long
                    RestartCodeCase{L"", std::nullopt}, RestartCodeCase{L"-3010", std::nullopt},
                    RestartCodeCase{L" 3010", std::nullopt}, RestartCodeCase{L"3010x", std::nullopt},
                    RestartCodeCase{L"0x10", std::nullopt},
                    // The installer's own codes would read as their failure.
                    RestartCodeCase{L"105", std::nullopt}, RestartCodeCase{L"119", std::nullopt},
                    RestartCodeCase{L"503", std::nullopt}, RestartCodeCase{L"1001", std::nullopt},
                    RestartCodeCase{L"104", std::nullopt}, RestartCodeCase{L"333", std::nullopt}));

}  // namespace
