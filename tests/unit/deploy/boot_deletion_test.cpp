// A deletion at the next boot runs as SYSTEM along the path as it is then: it is only
// scheduled where no user can turn a folder on the way into a link.
#include "system/boot_deletion.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "base/files.h"
#include "base/strings.h"
#include "deploy/pending_list.h"
#include "script/delete_ops.h"
#include "support/file_scratch.h"
#include "support/scratch_folder.h"
#include "system/protected_folder.h"

namespace {

std::wstring ProgramFiles() {
  wchar_t buffer[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_PROGRAM_FILES, FALSE);
  return buffer;
}

bool Listed(const std::vector<engine::PendingRename>& pairs, const std::wstring& path) {
  for (const engine::PendingRename& pair : pairs)
    if (base::EqualsNoCase(pair.source, L"\\??\\" + path) && pair.target.empty()) return true;
  return false;
}

class BootDeletionTest : public testing::Test {
 protected:
  void TearDown() override { system_info::ForgetTrustedFoldersForTest(); }
  deploy_test::PendingListGuard guard_;
};

TEST_F(BootDeletionTest, OnlyBelowFoldersThatOnlyAdministratorsChange) {
  const std::wstring program_files = ProgramFiles();
  ASSERT_FALSE(program_files.empty());
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  struct Case {
    std::wstring path;
    bool allowed;
  };
  const Case cases[] = {
      {program_files + L"\\Tovren\\Brightwall\\Tov1A2B.tmp", true},
      {base::ToLower(program_files) + L"\\tovren\\x.dll", true},
      {program_files, false},                              // the folder itself
      {program_files + L"x\\Tovren\\a.tmp", false},        // only a name that begins alike
      {program_files + L"\\..\\Users\\Public\\a.tmp", false},
      {program_files + L"\\.\\a.tmp", false},
      {std::wstring(temp) + L"Tovren_install_x\\7z.dll", false},  // the user's own folder
      {L"C:\\Tovren_install_x\\7z.dll", false},           // a drive root: users add folders
      {L"D:\\Apps\\Brightwall\\Tov1.tmp", false},         // a folder the caller chose
      {L"", false},
      {program_files + L"\\" + std::wstring(MAX_PATH, L'a'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(system_info::MayDeleteAtBoot(c.path), c.allowed) << base::WideToUtf8(c.path);
}

TEST_F(BootDeletionTest, NothingIsListedForAFolderTheUserMayChange) {
  testing_support::ScratchFolder scratch;  // below the user's temporary folder
  const std::wstring file = scratch.With(L"Tovrenbase.dll");
  file_test::WriteText(file, "library");
  const auto before = deploy_test::ReadPendingList();
  EXPECT_FALSE(system_info::ScheduleBootDeletion(file));
  EXPECT_FALSE(system_info::ScheduleBootDeletion(scratch.path()));
  // The script's deletion that waits for the boot when a file is busy.
  base::UniqueFileHandle busy(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(busy.valid());
  EXPECT_FALSE(script::DeletePath(file, true));
  EXPECT_TRUE(deploy_test::AddedPairs(before, deploy_test::ReadPendingList()).empty());
}

TEST_F(BootDeletionTest, AProtectedFolderOfThisRunAndWhatIsInItMayWait) {
  testing_support::ScratchFolder scratch;
  const std::wstring folder = scratch.With(L"12345678_00001234_base");
  ASSERT_TRUE(system_info::CreateRunFolder(folder, true));
  const std::wstring file = base::JoinPath(folder, L"Tovrenbase.dll");
  file_test::WriteText(file, "library");
  const auto before = deploy_test::ReadPendingList();
  EXPECT_TRUE(system_info::ScheduleBootDeletion(file));
  EXPECT_TRUE(system_info::ScheduleBootDeletion(folder));
  const auto added = deploy_test::AddedPairs(before, deploy_test::ReadPendingList());
  EXPECT_TRUE(Listed(added, file));
  EXPECT_TRUE(Listed(added, folder));
  EXPECT_EQ(added.size(), 2u);
  // Its parent is the user's: never that.
  EXPECT_FALSE(system_info::MayDeleteAtBoot(scratch.path()));
  EXPECT_FALSE(system_info::MayDeleteAtBoot(scratch.With(L"12345678_00001234_base2\\x")));
}

}  // namespace
