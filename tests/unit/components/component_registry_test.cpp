// The registry values and paths of the component set-up, on the product's own keys in the
// test prefix (removed around each test).
#include <gtest/gtest.h>

#include <string>

#include "base/registry.h"
#include "support/file_scratch.h"
#include "support/scratch_folder.h"
#include "system/component_path.h"
#include "system/component_registry.h"
#include "system/firefox_extension.h"
#include "system/platform.h"
#include "system/self_protection_tool.h"

namespace {

// The keys are machine-wide and outlive the process, so they are removed before each test as well,
// in case an interrupted run left them behind.
class ComponentRegistry : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // RegDeleteKeyExW refuses a key that has subkeys, so this works as long as these keys hold
  // values alone. The result is ignored because most tests create just some of them.
  static void Clean() {
    for (const wchar_t* key :
         {system_info::kFilterDriverServiceKey, system_info::kSoftwareManagerKey,
          system_info::kBrowserMonitorKey, system_info::kSandboxKey,
          system_info::kFirefoxExtensionsKey, system_info::kFirefoxStateKey,
          system_info::kFirefoxAppPathKey})
      ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
  }
  // Creates the key when it is absent, so a later HasValue tells about the value and not about the
  // key. A test that needs a missing key must make its call before using this.
  static base::RegKey Key(const wchar_t* path) {
    base::RegKey key;
    key.Create(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE | KEY_SET_VALUE);
    return key;
  }
};

TEST(JoinComponentPath, AcceptsFoldersThatLeaveRoomForTheTerminator) {
  const std::wstring relative = L"deepscan\\bapi.dll";  // 17 characters
  // A trailing backslash is not doubled, and an empty folder gives no path instead of a relative
  // one. The two long folders have 3 + 239 = 242 and 3 + 240 = 243 characters, so for this file
  // name the limit lies exactly between them.
  const struct {
    std::wstring folder;
    std::optional<std::wstring> expected;
  } cases[] = {
      {L"C:\\P", L"C:\\P\\deepscan\\bapi.dll"},
      {L"C:\\P\\", L"C:\\P\\deepscan\\bapi.dll"},
      {L"", std::nullopt},
      {L"C:\\" + std::wstring(239, L'a'), L"C:\\" + std::wstring(239, L'a') + L"\\" + relative},
      {L"C:\\" + std::wstring(240, L'a'), std::nullopt},
  };
  for (const auto& c : cases) {
    // Prints the length, which is what tells the long folders apart.
    SCOPED_TRACE(testing::PrintToString(c.folder.size()));
    EXPECT_EQ(system_info::JoinComponentPath(c.folder, relative), c.expected);
  }
}

TEST_F(ComponentRegistry, FilterDriverServiceIsMadeStartable) {
  // Has to come before Key, which would create the service key.
  EXPECT_FALSE(system_info::MakeFilterDriverServiceStartable()) << "no service key";

  base::RegKey service = Key(system_info::kFilterDriverServiceKey);
  // In a service key, Start 4 means disabled and 3 means started on demand. DeleteFlag marks a
  // service as waiting for deletion, so it has to go as well.
  service.WriteDword(L"Start", 4);
  service.WriteDword(L"DeleteFlag", 1);
  EXPECT_TRUE(system_info::MakeFilterDriverServiceStartable());
  EXPECT_EQ(service.ReadDword(L"Start"), 3u);
  EXPECT_FALSE(service.HasValue(L"DeleteFlag"));
}

TEST_F(ComponentRegistry, BrowserMonitorPluginKeepsAValidRegistration) {
  // An empty optional means the value is not written at all, which differs from the row that
  // writes an empty image path.
  const struct {
    const char* state;
    std::optional<std::wstring> image;
    std::optional<DWORD> start;
    std::wstring expected_image;
  } cases[] = {
      {"absent", std::nullopt, std::nullopt, L"safemon\\Tovrenbsmon.tpi"},
      {"own image kept", L"safemon\\other.tpi", 1, L"safemon\\other.tpi"},
      {"empty image replaced", L"", 1, L"safemon\\Tovrenbsmon.tpi"},
      {"start type corrected", L"safemon\\other.tpi", 0, L"safemon\\other.tpi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // Without this a row that leaves a value out would inherit it from the row before.
    Clean();
    base::RegKey key = Key(system_info::kBrowserMonitorKey);
    if (c.image) key.WriteString(L"ImagePath", *c.image);
    if (c.start) key.WriteDword(L"StartType", *c.start);
    EXPECT_TRUE(system_info::SetupBrowserMonitorPlugin());
    EXPECT_EQ(key.ReadString(L"ImagePath"), c.expected_image);
    EXPECT_EQ(key.ReadDword(L"StartType"), 1u);
  }
}

TEST_F(ComponentRegistry, SandboxDefaultsLeaveTheUsersChoices) {
  // The default for SB_State is 1, so a 0 that survives shows that existing values are kept while
  // the two missing ones are filled in.
  Key(system_info::kSandboxKey).WriteDword(L"SB_State", 0);
  system_info::EnsureSandboxDefaults();
  base::RegKey key = Key(system_info::kSandboxKey);
  EXPECT_EQ(key.ReadDword(L"SB_State"), 0u);
  EXPECT_EQ(key.ReadDword(L"SB_Entry_Known"), 0u);
  EXPECT_EQ(key.ReadDword(L"SB_RightMenu"), 1u);
}

TEST_F(ComponentRegistry, SoftwareManagerPathIsEmptyWhenItDoesNotFit) {
  // The folder has 243 characters and the module's relative path 26 more, too long for a path; the
  // value then reads back empty, not cut short.
  system_info::SetSoftwareManagerPath(L"C:\\" + std::wstring(240, L'a'));
  EXPECT_EQ(Key(system_info::kSoftwareManagerKey).ReadString(L"ImagePath"), L"");
}

TEST_F(ComponentRegistry, FirefoxExtensionIsRegisteredOnlyWithFirefoxAndAShortFolder) {
  EXPECT_FALSE(system_info::RegisterFirefoxExtension(L"C:\\P")) << "no Firefox";
  EXPECT_FALSE(Key(system_info::kFirefoxExtensionsKey).HasValue(system_info::kFirefoxExtensionId));

  // The key's unnamed value holds the program path. The test writes no firefox.exe, so the
  // registration alone makes the function go on.
  Key(system_info::kFirefoxAppPathKey).WriteString(L"", L"C:\\Firefox\\firefox.exe");
  const std::wstring longest = L"C:\\" + std::wstring(231, L'a');  // 234 characters
  // One character more, 235, is refused, and the next check shows that no value was written for
  // it.
  EXPECT_FALSE(system_info::RegisterFirefoxExtension(longest + L"b"));
  EXPECT_FALSE(Key(system_info::kFirefoxExtensionsKey).HasValue(system_info::kFirefoxExtensionId));

  const struct {
    std::wstring folder, expected;
  } cases[] = {
      {L"C:\\P\\", L"C:\\P\\safemon\\webprotection_firefox"},
      {longest, longest + L"\\safemon\\webprotection_firefox"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(system_info::RegisterFirefoxExtension(c.folder));
    EXPECT_EQ(Key(system_info::kFirefoxExtensionsKey).ReadString(system_info::kFirefoxExtensionId),
              c.expected);
  }
  base::RegKey state = Key(system_info::kFirefoxStateKey);
  EXPECT_EQ(state.ReadDword(L"nptswp_status"), 1u);
  EXPECT_EQ(state.ReadDword(L"nptswp_countdown"), 2u);
}

TEST(FirefoxProfileExtensionFolder, IsInTheFirstProfileOfTheUsersFirefox) {
  testing_support::ScratchFolder app_data;
  // APPDATA belongs to the whole process, so it is saved here and put back before the result is
  // compared.
  wchar_t saved[MAX_PATH] = {};
  ::GetEnvironmentVariableW(L"APPDATA", saved, MAX_PATH);
  ::SetEnvironmentVariableW(L"APPDATA", app_data.path().c_str());
  // Profile1 stands first in the file, yet the expected folder is that of Profile0: the section's
  // number decides, not its place. The forward slash of the Path value is carried over unchanged.
  app_data.WriteFile(L"Mozilla\\Firefox\\profiles.ini",
                     "[Profile1]\r\nPath=Profiles/second\r\n[Profile0]\r\nName=default\r\n"
                     "Path=Profiles/abcd.default\r\n");
  const std::wstring folder = system_info::FirefoxProfileExtensionFolder();
  ::SetEnvironmentVariableW(L"APPDATA", saved);
  EXPECT_EQ(folder, app_data.path() +
                        L"\\Mozilla\\Firefox\\Profiles/abcd.default\\extensions\\"
                        L"webshield@brightwall.tovren.example");
}

TEST(ReleaseSelfProtection, TheToolStartsOnlyWhenTheTrustCheckLetsIt) {
  if (!system_info::IsKernelSupported()) GTEST_SKIP() << "the tool does not apply here";
  testing_support::ScratchFolder folder;
  // The product's own tool, which releases the protection when it is run.
  ::CreateDirectoryW(folder.With(L"safemon").c_str(), nullptr);
  const std::wstring tool = folder.With(L"safemon\\TovrenSPTool.exe");
  // A missing tool must stop the test here, since the refusing pass below would expect false
  // anyway.
  ASSERT_TRUE(::CopyFileW(
      (file_test::TestProgramFolder() + L"\\..\\product\\bin\\TovrenSPTool.exe").c_str(),
      tool.c_str(), FALSE));
  // The result has to follow the callback in both passes. The path it records proves that it was
  // asked about this very file, so the false comes from its answer.
  for (bool trusted : {true, false}) {
    std::wstring asked;
    EXPECT_EQ(system_info::ReleaseSelfProtection(folder.path(), [&](const std::wstring& path) {
      asked = path;
      return trusted;
    }), trusted);
    EXPECT_EQ(asked, tool);
  }
}

}  // namespace
