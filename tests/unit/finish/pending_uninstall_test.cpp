// The restart owed by an earlier uninstallation, read from a scratch copy of RunOnce.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/registry.h"
#include "engine/finish_install.h"

namespace {

// A key of the tests' own under HKEY_CURRENT_USER, so the values planted here are never run at a
// logon as real RunOnce entries would be.
constexpr wchar_t kScratchRunOnce[] = L"Software\\BrightwallTests\\FinishRunOnce";

struct RunOnceCase {
  const char* name;
  std::vector<std::pair<std::wstring, std::wstring>> values;
  bool owes_restart;
};

class PendingUninstall : public ::testing::TestWithParam<RunOnceCase> {
 protected:
  // Deleted before the test as well as after it, since values left by an interrupted run would be
  // read as part of the case. A missing key is no error here.
  void SetUp() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kScratchRunOnce); }
  void TearDown() override { ::RegDeleteKeyW(HKEY_CURRENT_USER, kScratchRunOnce); }
};

TEST_P(PendingUninstall, CountsOnlyAContinuationThatRunsTheRemovalBatch) {
  base::RegKey key;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kScratchRunOnce, KEY_ALL_ACCESS), ERROR_SUCCESS);
  for (const auto& [name, data] : GetParam().values) ASSERT_EQ(key.WriteString(name, data), ERROR_SUCCESS);
  EXPECT_EQ(engine::PendingUninstallNeedsRestart(key), GetParam().owes_restart);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PendingUninstall,
    ::testing::Values(
        RunOnceCase{"Empty", {}, false},
        RunOnceCase{"ContinuationWithTheBatch",
                    {{L"Other", L"x.exe"},
                     {L"Tovrensafeuninst0123abcd",
                      L"cmd /c \"C:\\ProgramData\\Tovren\\removeTovren.bat\""}},
                    true},
        RunOnceCase{"ContinuationWithoutTheBatch",
                    {{L"Tovrensafeuninst0123abcd", L"\"C:\\Tovren\\Uninstall.exe\" /post"}},
                    false},
        RunOnceCase{"BatchUnderAnotherName", {{L"SomethingElse", L"removeTovren.bat"}}, false}),
    [](const ::testing::TestParamInfo<RunOnceCase>& info) { return std::string(info.param.name); });

// A default-made RegKey has no open key behind it; the answer must be false, the same as for an
// empty key.
TEST(PendingUninstallKey, ThatIsNotOpenOwesNothing) {
  EXPECT_FALSE(engine::PendingUninstallNeedsRestart(base::RegKey()));
}

}  // namespace
