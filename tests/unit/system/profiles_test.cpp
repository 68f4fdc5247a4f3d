#include <gtest/gtest.h>

#include <shlobj.h>

#include "base/registry.h"
#include "support/scratch_key.h"
#include "system/current_user.h"
#include "system/multi_user_reg_manager.h"
#include "system/profiles.h"

namespace {

using namespace system_info;

TEST(ExpandWithMap, Table) {
  // The map's keys are lower case while the texts below mix cases, so a lookup has to lower the
  // name first. A name missing here is looked for in the environment, as %windir% shows, and one
  // found nowhere stays in the text.
  const NameMap map = {{L"userprofile", L"C:\\users\\bw"}, {L"empty", L""}};
  wchar_t own_windir[MAX_PATH] = {};
  ::ExpandEnvironmentStringsW(L"%windir%", own_windir, MAX_PATH);
  struct Case {
    const wchar_t* text;
    std::wstring expected;
    bool fitted;
  };
  const Case cases[] = {
      {L"%USERPROFILE%\\Desktop", L"C:\\users\\bw\\Desktop", true},
      {L"%UserProfile%%empty%x", L"C:\\users\\bwx", true},
      {L"%windir%\\a", std::wstring(own_windir) + L"\\a", true},
      {L"100% sure", L"100% sure", true},
      {L"%bw_not_defined_anywhere%", L"%bw_not_defined_anywhere%", true},
      {L"a%%b", L"a%%b", true},
      {L"plain", L"plain", true},
  };
  for (const auto& c : cases) {
    std::wstring out;
    EXPECT_EQ(ExpandWithMap(c.text, &out, map), c.fitted) << c.text;
    EXPECT_EQ(out, c.expected) << c.text;
  }
  ::SetEnvironmentVariableW(L"BW_LONG_VALUE", std::wstring(400, L'x').c_str());
  std::wstring out;
  // A value of 400 characters does not fit: the call returns false and leaves the reference in the
  // text, in lower case. An undefined name, by contrast, still counts as fitted.
  EXPECT_FALSE(ExpandWithMap(L"a%BW_LONG_VALUE%b", &out, map));
  EXPECT_EQ(out, L"a%bw_long_value%b");
}

TEST(ReadShellFolders, NamesFoldersAndExpansion) {
  const std::wstring key = L"Software\\BwShellFoldersTest";
  const testing_support::ScratchKey scratch_key(HKEY_CURRENT_USER, key);
  base::RegKey scratch = scratch_key.Create(base::RegView::kDefault);
  ASSERT_TRUE(scratch.valid());
  scratch.WriteString(L"Desktop", L"%USERPROFILE%\\Desktop", REG_EXPAND_SZ);
  scratch.WriteString(L"Start Menu", L"C:\\sm");
  scratch.WriteString(L"Common Desktop", L"C:\\cd");
  // This refers to Base, which is written only afterwards, so expanding it to C:\b\o cannot rely
  // on the order of writing.
  scratch.WriteString(L"Other", L"%base%\\o", REG_EXPAND_SZ);
  scratch.WriteString(L"Base", L"C:\\b");
  scratch.WriteString(L"!Do not use", L"C:\\bang");
  scratch.WriteString(L"{374DE290-123F-4565-9164-39C4925E467B}", L"C:\\dl");
  // Personal is a known name for folder 5, but the value is a number and not text, so it must not
  // show up in the map.
  scratch.WriteDword(L"Personal", 5);
  FolderMap folders;
  NameMap names = {{L"userprofile", L"C:\\users\\bw"}};
  ASSERT_TRUE(ReadShellFolders(HKEY_CURRENT_USER, key, &folders, &names));
  EXPECT_EQ(folders.at(0), L"C:\\users\\bw\\Desktop");
  EXPECT_EQ(folders.at(11), L"C:\\sm");
  EXPECT_EQ(folders.at(25), L"C:\\cd");
  EXPECT_EQ(folders.count(5), 0u);
  EXPECT_EQ(names.at(L"other"), L"C:\\b\\o");
  EXPECT_EQ(names.count(L"!do not use"), 0u);
  EXPECT_EQ(names.count(L"{374de290-123f-4565-9164-39c4925e467b}"), 0u);
  // The test's own handle is dropped before the key is removed.
  scratch = base::RegKey();
  scratch_key.Remove();
  FolderMap none;
  // A missing key is no error: the call succeeds and adds no folders.
  EXPECT_TRUE(ReadShellFolders(HKEY_CURRENT_USER, key, &none, &names));
  EXPECT_TRUE(none.empty());
}

TEST(ShellFolderNames, Table) {
  const std::pair<const wchar_t*, int> names[] = {
      {L"Desktop", 0},   {L"programs", 2},        {L"Personal", 5},          {L"AppData", 26},
      {L"Favorites", 6}, {L"Startup", 7},         {L"Recent", 8},            {L"SendTo", 9},
      {L"Start Menu", 11}, {L"Cookies", 33},      {L"History", 34},          {L"Common Start Menu", 22},
      {L"Common Programs", 23}, {L"Common Startup", 24}, {L"Common Desktop", 25},
      {L"Common Documents", 46}, {L"Common AppData", 35}, {L"Fonts", -1},    {L"My Pictures", -1},
  };
  for (const auto& n : names) EXPECT_EQ(CsidlOfShellFolderName(n.first), n.second) << n.first;
}

TEST(CurrentUser, SidNamesTheLoadedOwnHive) {
  const std::wstring sid = GetCurrentUserSid();
  ASSERT_EQ(sid.rfind(L"S-1-5-", 0), 0u) << testing::PrintToString(sid);
  base::RegKey own;
  EXPECT_EQ(own.Open(HKEY_USERS, sid, KEY_READ, base::RegView::kDefault), ERROR_SUCCESS);
}

TEST(MultiUserManager, OwnProfileIsReadyAndDesktopKindHasNoPerUserRow) {
  const auto& manager = MultiUserRegManager();
  ASSERT_TRUE(manager.ready());
  std::vector<std::wstring> paths;
  // Folder 16 is CSIDL_DESKTOPDIRECTORY, a number that no name in the table above maps to; the
  // only path expected is the one the shell gives for this process.
  ASSERT_TRUE(GetFolderForAllUsers(16, &paths));
  wchar_t own[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, own, 16, FALSE);
  EXPECT_EQ(paths, std::vector<std::wstring>{own});
  auto helper = manager.helpers().find(GetCurrentUserSid());
  // The account running the tests may have no helper, and then there is nothing to check.
  if (helper != manager.helpers().end()) {
    EXPECT_FALSE(helper->second->loaded_user_hive()) << "a logged-on user's hive is used as it is";
  }
}

}  // namespace
