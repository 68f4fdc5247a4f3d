#include "engine/installed_version.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/strings.h"
#include "support/file_scratch.h"

namespace {

// Modules built beside the test program with these file versions.
std::wstring VersionModule(const wchar_t* version) {
  return base::JoinPath(file_test::TestProgramFolder(), std::wstring(L"nvver_") + version + L".dll");
}

struct VersionCase {
  const wchar_t* installed;  // null: no NvVer.dll in the folder
  int expected;
};

TEST(CompareInstalledVersion, ComparesNvVerWithTheInstallersVersion) {
  // The installer's own version is 3.0.2.1024.
  const VersionCase cases[] = {
      {L"3.0.2.1023", 1}, {L"3.0.2.1024", 0}, {L"3.0.2.1025", -1}, {L"2.9.9.9999", 1},
      {L"3.1.0.0", -1},   {L"10.0.0.0", -1},  {nullptr, 1},
  };
  for (const VersionCase& c : cases) {
    testing_support::ScratchFolder installed;
    if (c.installed) {
      ASSERT_TRUE(::CopyFileW(VersionModule(c.installed).c_str(), (installed.With(L"NvVer.dll")).c_str(),
                              FALSE));
    }
    EXPECT_EQ(engine::CompareInstalledVersion(installed.path(), VersionModule(L"3.0.2.1024")),
              c.expected)
        << (c.installed ? base::WideToUtf8(c.installed) : "none");
    // A trailing backslash on the recorded folder makes no difference.
    EXPECT_EQ(engine::CompareInstalledVersion(installed.path() + L"\\", VersionModule(L"3.0.2.1024")),
              c.expected);
  }
}

TEST(CompareInstalledVersion, UnreadableVersionsCountAsOlder) {
  testing_support::ScratchFolder installed;
  ASSERT_TRUE(::CopyFileW(VersionModule(L"3.0.2.1025").c_str(), (installed.With(L"NvVer.dll")).c_str(),
                          FALSE));
  // The test program itself carries no version resource.
  EXPECT_EQ(engine::CompareInstalledVersion(installed.path(), base::ModulePath()), 1);
  EXPECT_EQ(engine::CompareInstalledVersion(L"", VersionModule(L"3.0.2.1024")), 1);
  EXPECT_EQ(engine::CompareInstalledVersion(std::wstring(300, L'a'), VersionModule(L"3.0.2.1024")), 1);
}

}  // namespace
