/*
 * Checks the status that engine::CheckFolder gives a work folder. Scratch folders supply real
 * paths, some of them blocked by a file, and FakeDrives supplies the drive's type, bus and free
 * space. The tests fix the order of the rules, which is path length, drive, space and then
 * writing, and they check that a usable folder is created without leaving a test file in it.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "engine/folder_check.h"
#include "fake_drives.h"
#include "support/scratch_folder.h"

namespace {

using checks_test::FakeDrive;
using checks_test::FakeDrives;
using testing_support::ScratchFolder;

// A file where the folder's parent should be: nothing can be created below it.
std::wstring BlockedPath(const ScratchFolder& scratch) {
  const std::wstring file = scratch.With(L"plain_file");
  base::WriteFileBytes(file, "x", 1);
  // A plain file cannot have entries below it, so creating this folder fails whatever rights the
  // test runs with.
  return file + L"\\work";
}

struct FolderCase {
  const char* what;
  FakeDrive drive;
  bool blocked;
  // 0 means usable, 112 a refused drive, 111 too little space and 108 a folder that cannot be
  // created.
  int status;
};

TEST(FolderCheck, DriveSpaceAndWritingInThatOrder) {
  const FolderCase cases[] = {
      {"usable folder", {}, false, 0},
      {"removable drive", {DRIVE_REMOVABLE, 1000000000ull, 11}, false, 112},
      {"network drive", {DRIVE_REMOTE, 1000000000ull, std::nullopt}, false, 112},
      {"USB disk", {DRIVE_FIXED, 1000000000ull, checks_test::kBusUsb}, false, 112},
      {"RAM disk", {DRIVE_RAMDISK, 1000000000ull, std::nullopt}, false, 112},
      {"removable and full: the drive decides first", {DRIVE_REMOVABLE, 0, 11}, true, 112},
      {"exactly 300,000,000 bytes free", {DRIVE_FIXED, 300000000ull, 11}, false, 111},
      {"one byte more", {DRIVE_FIXED, 300000001ull, 11}, false, 0},
      {"full and not writable: space decides first", {DRIVE_FIXED, 1, 11}, true, 111},
      {"free space unreadable", {DRIVE_FIXED, std::nullopt, 11}, false, 0},
      {"cannot be created", {}, true, 108},
  };
  for (const FolderCase& c : cases) {
    // Each row gets its own scratch folder, so a folder created for one row does not exist yet for
    // the next.
    ScratchFolder scratch;
    const std::wstring path = c.blocked ? BlockedPath(scratch) : scratch.With(L"a\\b\\work");
    // The row's drive is filed under the letter of the scratch path, so the path is real while the
    // drive's properties are made up.
    FakeDrives drives({{path[0], c.drive}});
    EXPECT_EQ(engine::CheckFolder(path, drives.probe()), c.status) << c.what;
  }
}

TEST(FolderCheck, CreatesTheFolderWithItsParents) {
  ScratchFolder scratch;
  // Neither parent exists yet, and the path ends in a backslash, which the check has to accept.
  const std::wstring path = scratch.With(L"one\\two\\Tovren_install_x\\");
  // No probe is passed, so the real drive of the scratch folder must meet the drive and space
  // rules too.
  ASSERT_EQ(engine::CheckFolder(path), 0);
  EXPECT_TRUE(base::IsDirectory(path));
  std::vector<std::wstring> left;
  testing_support::ListFiles(scratch.path(), L"", &left);
  EXPECT_TRUE(left.empty()) << "the write test leaves no file behind";
}

TEST(FolderCheck, PathLengthLimits) {
  FakeDrives drives({{L'C', FakeDrive{}}});
  struct LengthCase {
    std::wstring path;
    int status;
  };
  const LengthCase cases[] = {
      {L"", 101},
      {L"C:\\", 101},
      {std::wstring(L"C:\\") + std::wstring(257, L'a'), 101},  // 260 characters
  };
  for (const LengthCase& c : cases)
    EXPECT_EQ(engine::CheckFolder(c.path, drives.probe()), c.status) << c.path.size();

  // 4 and 259 characters pass the length rule and meet the next ones.
  FakeDrives removable({{L'C', {DRIVE_REMOVABLE, 1, 11}}});
  // A removable drive makes the result clear: 112 means the length was accepted, 101 would mean it
  // was not, and the refusal comes before a folder is created on C. The longer path has 3 + 256 =
  // 259 characters.
  EXPECT_EQ(engine::CheckFolder(L"C:\\a", removable.probe()), 112);
  EXPECT_EQ(engine::CheckFolder(std::wstring(L"C:\\") + std::wstring(256, L'a'), removable.probe()),
            112);
}

}  // namespace
