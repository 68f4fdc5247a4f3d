// User profiles that are not logged on, in a prefix of the tests' own: each has its
// folder, a user hive and a classes hive on disk, and an entry in the profile list.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

#include "base/files.h"
#include "base/registry.h"
#include "base/strings.h"
#include "script/file_ops.h"
#include "script/registry_ops.h"
#include "system/current_user.h"
#include "system/multi_user_reg_manager.h"
#include "system/privileges.h"
#include "support/scratch_key.h"
#include "test_support.h"

namespace {

using script_test::Exists;
using script_test::KeyExists;

// The entries below this path are written through the 32-bit view in AddProfile, and PerUser
// removes the current account's entry from it.
const wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
const wchar_t* const kUsers[] = {L"S-1-5-21-7001-7002-7003-1001", L"S-1-5-21-7001-7002-7003-1002",
                                 L"S-1-5-21-7001-7002-7003-1003"};
const wchar_t kSeed[] = L"Software\\BwHiveSeed";

std::wstring ProfileDir(int i) { return L"C:\\users\\bwuser" + std::to_wstring(i + 1); }

// Writes a hive file in the system's own format: build the keys, save them, remove them.
bool SaveHive(const std::wstring& file, void (*fill)(HKEY)) {
  // RegSaveKeyW needs the backup privilege. Declared first, this object is destroyed last, so it
  // still holds while the key is saved and the scratch key goes away.
  system_info::ScopedHivePrivileges privileges;
  const testing_support::ScratchKey scratch(HKEY_CURRENT_USER, kSeed);
  base::RegKey seed = scratch.Create(base::RegView::kDefault);
  if (!seed.valid()) return false;
  fill(seed.get());
  ::DeleteFileW(file.c_str());
  // RegSaveKeyW refuses a file that already exists, which is why the old one is deleted first;
  // without that a second run in the same prefix would fail here.
  return ::RegSaveKeyW(seed.get(), file.c_str(), nullptr) == ERROR_SUCCESS;
}

// The two folder values differ on purpose: Desktop depends on the profile's own directory, while
// AppData names a variable that B_ expects to come out as the running process's value. The Child
// key is what D_ later deletes, and A_'s child process looks for its parent to see that the hive
// is there.
void FillUserHive(HKEY root) {
  base::RegKey folders;
  folders.Create(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                 KEY_ALL_ACCESS, base::RegView::kDefault);
  folders.WriteString(L"Desktop", L"%USERPROFILE%\\Desktop", REG_EXPAND_SZ);
  folders.WriteString(L"AppData", L"%APPDATA%", REG_EXPAND_SZ);
  base::RegKey own;
  own.Create(root, L"Software\\BwPerUser\\Child", KEY_ALL_ACCESS, base::RegView::kDefault);
  own.WriteString(L"v", L"user");
}

// The class key sits at the root of the hive because a classes hive is mounted as SID_Classes, so
// D_ looks for it at SID_Classes\BwPerUserClass.
void FillClassesHive(HKEY root) {
  base::RegKey key;
  key.Create(root, L"BwPerUserClass", KEY_ALL_ACCESS, base::RegView::kDefault);
  key.WriteString(L"", L"class");
}

void AddProfile(const std::wstring& sid, const std::wstring& image_path) {
  base::RegKey key;
  key.Create(HKEY_LOCAL_MACHINE, std::wstring(kProfileList) + L"\\" + sid, KEY_ALL_ACCESS,
             base::RegView::k32);
  key.WriteString(L"ProfileImagePath", image_path, REG_EXPAND_SZ);
}

std::wstring OwnDesktop() {
  wchar_t path[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE);
  return path;
}

// The profiles are built once and shared by the tests, which rely on running in the order written.
// A_ must see HKEY_USERS before this process has loaded the hives itself, and D_ and E_ use up the
// keys and shortcuts planted here.
class PerUser : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Outside the private prefix nothing is written, since the steps below alter the machine's
    // profile list. SetUp then skips each test, so none runs without this data.
    if (!script_test::InPrivatePrefix()) return;
    for (int i = 0; i < 3; ++i) {
      const std::wstring dir = ProfileDir(i);
      ::SHCreateDirectoryExW(nullptr, (dir + L"\\Desktop").c_str(), nullptr);
      ::SHCreateDirectoryExW(nullptr, (dir + L"\\AppData\\Local\\Microsoft\\Windows").c_str(), nullptr);
      // This is the shortcut E_ expects to be deleted from each of the three desktops.
      script_test::WriteText(dir + L"\\Desktop\\xxx.lnk", "x");
      ASSERT_TRUE(SaveHive(dir + L"\\NTUSER.dat", FillUserHive));
      ASSERT_TRUE(SaveHive(dir + L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat", FillClassesHive));
      AddProfile(kUsers[i], i == 0 ? L"%SystemDrive%\\users\\bwuser1" : dir);
    }
    // The LocalSystem account must show up in the full profile list, yet be left out of the
    // users-only list and have no helper; B_ checks all three.
    AddProfile(L"S-1-5-18", L"%systemroot%\\system32\\config\\systemprofile");
    // The installer's own account is left out of the list, so that a line reaching the
    // own hive could only have come through HKEY_CURRENT_USER.
    own_sid_ = system_info::GetCurrentUserSid();
    testing_support::DeleteKeyTree(HKEY_LOCAL_MACHINE,
                                   std::wstring(kProfileList) + L"\\" + own_sid_);
    base::RegKey own;
    // The own hive gets the same key paths as the profiles but the value "own", so D_ can tell
    // that lines for the profiles left this copy alone.
    own.Create(HKEY_CURRENT_USER, L"Software\\BwPerUser\\Child", KEY_ALL_ACCESS, base::RegView::kDefault);
    own.WriteString(L"v", L"own");
    own.Create(HKEY_CURRENT_USER, L"Software\\Classes\\BwPerUserClass", KEY_ALL_ACCESS, base::RegView::kDefault);
    script_test::WriteText(OwnDesktop() + L"\\xxx.lnk", "own");
  }
  void SetUp() override {
    if (!script_test::InPrivatePrefix()) GTEST_SKIP() << script_test::kPrivatePrefixOnly;
  }
  static std::wstring own_sid_;
};

std::wstring PerUser::own_sid_;

TEST_F(PerUser, A_HivesLoadedByAProcessAreUnloadedWhenItExits) {
  // The test starts its own executable again with a filter that picks the one child test. The path
  // is quoted because it may contain blanks.
  std::wstring command = L"\"" + base::ModulePath() + L"\" --gtest_filter=ChildProcess.LoadsHives";
  ::SetEnvironmentVariableW(L"BW_PER_USER_CHILD", L"1");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, hence the pointer to the string's own buffer.
  // The null environment makes the child inherit the variable, which therefore has to be set
  // before this call and can be cleared right after it.
  ASSERT_TRUE(::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  ::SetEnvironmentVariableW(L"BW_PER_USER_CHILD", nullptr);
  // Both handles are owned from here on, so a failing ASSERT below still closes them.
  base::UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  // Starting at 1 means that a failed query of the exit code cannot pass for success.
  DWORD code = 1;
  ::GetExitCodeProcess(process.get(), &code);
  ASSERT_EQ(code, 0u) << "the child could not load the hives";
  // With the child gone, neither the user hive nor the classes hive of a profile may still be
  // mounted.
  for (const wchar_t* sid : kUsers) {
    EXPECT_FALSE(KeyExists(HKEY_USERS, sid, 0)) << sid;
    EXPECT_FALSE(KeyExists(HKEY_USERS, std::wstring(sid) + L"_Classes", 0)) << sid;
  }
}

TEST_F(PerUser, B_ProfilesAndHelpers) {
  std::vector<std::wstring> all, users;
  ASSERT_TRUE(system_info::EnumerateProfiles(&all, false));
  ASSERT_TRUE(system_info::EnumerateProfiles(&users, true));
  EXPECT_NE(std::find(all.begin(), all.end(), L"S-1-5-18"), all.end());
  EXPECT_EQ(std::find(users.begin(), users.end(), L"S-1-5-18"), users.end());
  const auto& manager = system_info::MultiUserRegManager();
  ASSERT_TRUE(manager.ready());
  EXPECT_EQ(manager.helpers().count(L"S-1-5-18"), 0u);
  for (int i = 0; i < 3; ++i) {
    auto found = manager.helpers().find(kUsers[i]);
    ASSERT_NE(found, manager.helpers().end()) << i;
    EXPECT_TRUE(found->second->loaded_user_hive());
    EXPECT_TRUE(found->second->loaded_classes_hive());
    EXPECT_TRUE(base::EqualsNoCase(found->second->profile_dir(), ProfileDir(i)));
    EXPECT_EQ(found->second->account(), L"Unknown");
    EXPECT_TRUE(base::EqualsNoCase(found->second->folders().at(0), ProfileDir(i) + L"\\Desktop"));
    wchar_t own_appdata[MAX_PATH] = {};
    ::ExpandEnvironmentStringsW(L"%APPDATA%", own_appdata, MAX_PATH);
    EXPECT_EQ(found->second->folders().at(26), own_appdata) << "a name the profile lacks";
  }
}

TEST_F(PerUser, C_FoldersForAllUsers) {
  std::vector<std::wstring> paths;
  ASSERT_TRUE(system_info::GetFolderForAllUsers(CSIDL_DESKTOP, &paths));
  // Three paths and not four: the LocalSystem entry in the profile list adds none.
  ASSERT_EQ(paths.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(base::EqualsNoCase(paths[i], ProfileDir(i) + L"\\Desktop"));
  ASSERT_TRUE(system_info::GetFolderForAllUsers(CSIDL_COMMON_DESKTOPDIRECTORY, &paths));
  EXPECT_EQ(paths.size(), 1u);
  // CSIDL_DESKTOPDIRECTORY is not spread over the profiles as CSIDL_DESKTOP is; it gives the
  // current user's folder alone.
  ASSERT_TRUE(system_info::GetFolderForAllUsers(CSIDL_DESKTOPDIRECTORY, &paths));
  EXPECT_EQ(paths, std::vector<std::wstring>{OwnDesktop()});
}

TEST_F(PerUser, D_UserLinesReachEveryProfileAndNotTheOwnHive) {
  script::RunRegistryEntry(L"deletekey|HKCU|Software\\BwPerUser");
  script::RunRegistryEntry(L"writevalue|HKCU|Software\\BwPerUserWrite|v|REG_SZ|written");
  script::RunRegistryEntry(L"deletekey|HKCU|Software\\Classes\\BwPerUserClass");
  for (const wchar_t* sid : kUsers) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(sid)));
    // This comes first because the absence checks below would also pass if the hive were not
    // mounted at all.
    ASSERT_TRUE(KeyExists(HKEY_USERS, std::wstring(sid) + L"\\Software", 0)) << "hive not loaded";
    EXPECT_FALSE(KeyExists(HKEY_USERS, std::wstring(sid) + L"\\Software\\BwPerUser", 0));
    EXPECT_EQ(script_test::ReadSz(HKEY_USERS, std::wstring(sid) + L"\\Software\\BwPerUserWrite", L"v", 0),
              L"written");
    // The line named Software\Classes, which for a profile is a hive of its own, so the key must
    // be gone from SID_Classes.
    EXPECT_FALSE(KeyExists(HKEY_USERS, std::wstring(sid) + L"_Classes\\BwPerUserClass", 0));
  }
  EXPECT_EQ(script_test::ReadSz(HKEY_CURRENT_USER, L"Software\\BwPerUser\\Child", L"v", 0), L"own");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\BwPerUserWrite", 0));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\BwPerUserClass", 0));
}

TEST_F(PerUser, E_DesktopLineReachesEveryProfile) {
  script::RunFileLine({L"delfile", L"desktop", L"xxx.lnk"});
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Exists(ProfileDir(i) + L"\\Desktop\\xxx.lnk")) << i;
  // The own desktop is spared because the suite took the current account out of the profile list.
  EXPECT_TRUE(Exists(OwnDesktop() + L"\\xxx.lnk"));
  ::DeleteFileW((OwnDesktop() + L"\\xxx.lnk").c_str());
}

// Started by PerUser.A_... as a process of its own.
TEST(ChildProcess, LoadsHives) {
  // In an ordinary run of the whole binary the variable is missing and the test is skipped; only
  // the process started by A_ does the work.
  if (!std::getenv("BW_PER_USER_CHILD")) GTEST_SKIP() << "started by the per-user tests only";
  const auto& manager = system_info::MultiUserRegManager();
  for (const wchar_t* sid : kUsers) {
    auto found = manager.helpers().find(sid);
    // A failure here makes the child exit with a code other than 0, which is how A_ learns of it.
    ASSERT_NE(found, manager.helpers().end());
    EXPECT_TRUE(found->second->loaded_user_hive());
    EXPECT_TRUE(KeyExists(HKEY_USERS, std::wstring(sid) + L"\\Software\\BwPerUser", 0));
  }
}

}  // namespace
