/*
 * Pins the order in which CheckInstallPreconditions looks at its facts and the code it returns for
 * the first one that fails. A table fills a PreconditionFacts for each row and hands in a faked
 * drive, and the single tests cover the side effect on disk and the run with the real drive. The
 * order matters because the install folder is created midway: checks before that point leave the
 * disk alone, and checks after it leave the folder behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "engine/conflict_checks.h"
#include "engine/install_preconditions.h"
#include "fake_drives.h"
#include "support/scratch_folder.h"

namespace {

using checks_test::FakeDrive;
using checks_test::FakeDrives;
using testing_support::ScratchFolder;

// kMissing is a path that can still be created, kEmptyText leaves install_dir unset, and kBlocked
// puts a plain file where a parent folder is needed.
enum class Folder { kMissing, kEmptyText, kBlocked };

struct PreconditionCase {
  const char* what;
  int conflict_kind;
  int installed_version;
  bool supported;
  int worker_status;
  Folder folder;
  FakeDrive drive;
  int status;
};

const FakeDrive kGood{};
const FakeDrive kRemovable{DRIVE_REMOVABLE, 1000000000ull, 11};
// 300,000,000 free bytes on a fixed disk are refused with 111, so this drive passes the type check
// and fails on space.
const FakeDrive kFull{DRIVE_FIXED, 300000000ull, 11};

// Rows named "before" break several facts at once, so the expected code shows which check ran
// first. With version -1, unsupported Windows, worker status 108 and no folder the answer is 115;
// with version 1 instead, it is 107.
const PreconditionCase kCases[] = {
    {"all fine", 0, 1, true, 0, Folder::kMissing, kGood, 0},
    {"same version installed", 0, 0, true, 0, Folder::kMissing, kGood, 0},
    {"Essential edition installed", 8, -1, false, 108, Folder::kEmptyText, kRemovable, 507},
    {"Corvane installed", 4, 1, true, 0, Folder::kMissing, kGood, 504},
    {"newer version before Windows", 0, -1, false, 108, Folder::kEmptyText, kFull, 115},
    {"Windows before work folder", 0, 1, false, 108, Folder::kEmptyText, kFull, 107},
    {"work folder before install folder", 0, 1, true, 108, Folder::kEmptyText, kFull, 108},
    {"other worker failures are not this check's", 0, 1, true, 111, Folder::kMissing, kGood, 0},
    {"no install folder", 0, 1, true, 0, Folder::kEmptyText, kRemovable, 113},
    {"folder cannot be created, before the drive", 0, 1, true, 0, Folder::kBlocked, kRemovable, 109},
    {"removable drive before space", 0, 1, true, 0, Folder::kMissing, {DRIVE_REMOVABLE, 0, 11}, 112},
    {"network drive", 0, 1, true, 0, Folder::kMissing, {DRIVE_REMOTE, 1000000000ull, std::nullopt}, 112},
    {"nearly full", 0, 1, true, 0, Folder::kMissing, kFull, 111},
    {"space unreadable", 0, 1, true, 0, Folder::kMissing, {DRIVE_FIXED, std::nullopt, 11}, 0},
};

TEST(InstallPreconditions, FirstFailureDecides) {
  for (const PreconditionCase& c : kCases) {
    // A new scratch folder for each row keeps a folder created by one row from being found by the
    // next.
    ScratchFolder scratch;
    engine::PreconditionFacts facts;
    facts.conflict = engine::ConflictResultOfKind(c.conflict_kind);
    facts.installed_version = c.installed_version;
    facts.supported_windows = c.supported;
    facts.worker_status = c.worker_status;
    if (c.folder == Folder::kMissing) facts.install_dir = scratch.With(L"Tovren\\Brightwall");
    if (c.folder == Folder::kBlocked) {
      // A folder cannot be created below a plain file, which gives 109 even though the row's drive
      // is removable.
      base::WriteFileBytes(scratch.With(L"file"), "x", 1);
      facts.install_dir = scratch.With(L"file\\Brightwall");
    }
    FakeDrives drives({{L'C', c.drive}});
    EXPECT_EQ(engine::CheckInstallPreconditions(facts, drives.probe()), c.status) << c.what;
  }
}

TEST(InstallPreconditions, CreatedFolderStaysWhenALaterCheckFails) {
  ScratchFolder scratch;
  engine::PreconditionFacts facts;
  facts.install_dir = scratch.With(L"Tovren\\Brightwall");
  FakeDrives drives({{L'C', kFull}});
  // 111 comes from the space check, which runs after the folder has been made.
  ASSERT_EQ(engine::CheckInstallPreconditions(facts, drives.probe()), 111);
  EXPECT_TRUE(base::IsDirectory(facts.install_dir));
}

TEST(InstallPreconditions, NoFolderIsCreatedWhenAnEarlierCheckFails) {
  ScratchFolder scratch;
  engine::PreconditionFacts facts;
  facts.supported_windows = false;
  facts.install_dir = scratch.With(L"Tovren\\Brightwall");
  ASSERT_EQ(engine::CheckInstallPreconditions(facts), 107);
  // Looks at the parent folder, so a half-created path would be noticed too.
  EXPECT_FALSE(base::PathExists(scratch.With(L"Tovren")));
}

TEST(InstallPreconditions, RealDriveOfThePrefix) {
  ScratchFolder scratch;
  engine::PreconditionFacts facts;
  facts.install_dir = scratch.With(L"Brightwall");
  EXPECT_EQ(engine::CheckInstallPreconditions(facts), 0);
}

}  // namespace
