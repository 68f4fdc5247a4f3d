/*
 * Checks which message key engine::CheckChosenFolder returns for a folder picked by the user, and
 * which key belongs to each work folder status. The folders are real ones in a scratch folder,
 * while the drive below them is described by FakeDrives, so one real path can appear to lie on a
 * USB disk, a CD-ROM or a full disk. An empty key means there is nothing to report.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/chosen_folder_checks.h"
#include "fake_drives.h"
#include "support/scratch_folder.h"

namespace {

using checks_test::FakeDrive;
using checks_test::FakeDrives;
using testing_support::ScratchFolder;

// A folder below `scratch` whose full path has exactly `length` characters.
std::wstring FolderOfLength(const ScratchFolder& scratch, size_t length) {
  const std::wstring base = scratch.path() + L"\\";
  // The length must be greater than that of base, or the unsigned subtraction wraps round. With a
  // base of 40 characters, a length of 101 adds 61 letters.
  std::wstring path = base + std::wstring(length - base.size(), L'd');
  ::CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

TEST(ChosenFolder, ChecksInTheOrderOfThePanel) {
  ScratchFolder scratch;
  const std::wstring folder = scratch.path();
  const std::wstring missing = scratch.With(L"missing");
  // The limit lies between these two: 100 characters pass and 101 are too long.
  const std::wstring long_folder = FolderOfLength(scratch, 101);
  const std::wstring longest = FolderOfLength(scratch, 100);
  ASSERT_TRUE(base::IsDirectory(long_folder));
  ASSERT_TRUE(base::IsDirectory(longest));
  const std::wstring unc = L"\\\\?\\" + folder;  // a "\\" path that exists
  ASSERT_TRUE(base::IsDirectory(unc));

  struct PanelCase {
    const char* what;
    std::wstring path;
    FakeDrive drive;
    const wchar_t* key;
  };
  // Rows with several faults fix the order. A missing folder on a full removable drive reports the
  // folder, a long path on such a drive reports the length, and an existing short path there
  // reports the drive, not the space.
  const PanelCase cases[] = {
      {"usable", folder, {}, L""},
      {"100 characters", longest, {}, L""},
      {"missing, on a full removable drive", missing, {DRIVE_REMOVABLE, 0, 11}, L"ERROR_NOTWRITEABLE"},
      {"empty text", L"", {}, L"ERROR_NOTWRITEABLE"},
      {"101 characters on a removable drive", long_folder, {DRIVE_REMOVABLE, 0, 11}, L"ERROR_TOO_LANG"},
      {"network path", unc, {}, L"ERROR_NOUDISK"},
      {"removable drive", folder, {DRIVE_REMOVABLE, 0, 11}, L"ERROR_NOUDISK"},
      {"USB disk", folder, {DRIVE_FIXED, 0, checks_test::kBusUsb}, L"ERROR_NOUDISK"},
      {"CD-ROM", folder, {DRIVE_CDROM, 0, std::nullopt}, L"ERROR_NOUDISK"},
      {"nearly full", folder, {DRIVE_FIXED, 300000000ull, 11}, L"ERROR_NODISKSPACE"},
      {"space unreadable", folder, {DRIVE_FIXED, std::nullopt, 11}, L""},
  };
  for (const PanelCase& c : cases) {
    // The fake knows just drive C, so the scratch folder has to be there; another letter would
    // look like a drive without a root folder.
    FakeDrives drives({{L'C', c.drive}});
    EXPECT_EQ(engine::CheckChosenFolder(c.path, drives.probe()), c.key) << c.what;
  }
}

TEST(WorkFolderMessage, EachStatusHasItsKey) {
  const std::pair<int, const wchar_t*> cases[] = {
      {0, L""},
      {108, L"ERROR_TEMPUNWRITEABLE"},
      {111, L"ERROR_TEMPNODISKSPACE"},
      {112, L"ERROR_TEMPNOUDISK"},
      {101, L"ERROR_TEMPNOTAVAILABLE"},
      {117, L"ERROR_TEMPNOTAVAILABLE"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::WorkFolderStatusKey(c.first), c.second) << c.first;
}

}  // namespace
