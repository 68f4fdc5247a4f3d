/*
 * Checks how drives are sorted into classes, which of them count as local fixed disks, and how
 * much free space the product needs. Most tests describe a drive with FakeDrives and pass its
 * probe to the engine functions; the last one leaves the probe out and asks the real machine. The
 * fake also records lower-case letters and bus queries, so the tests can check how the drive was
 * asked about, not just the answer.
 */
#include <gtest/gtest.h>

#include "engine/drive_checks.h"
#include "fake_drives.h"

namespace {

using checks_test::FakeDrive;
using checks_test::FakeDrives;
using checks_test::kBus1394;
using checks_test::kBusUsb;

struct DriveCase {
  const char* what;
  wchar_t letter;
  FakeDrive drive;
  // 1 is a fixed disk or a type not otherwise sorted, 2 a removable drive or a fixed disk on an
  // external bus, 3 a network drive, 4 a CD-ROM and 5 a RAM disk.
  int drive_class;
  bool local_fixed;
};

// The bus changes the class of a fixed disk but not of a RAM disk, which stays 5 on USB and merely
// stops being local. For the unknown type and the missing root folder, a USB bus makes no
// difference.
const DriveCase kDriveCases[] = {
    {"internal fixed disk", L'C', {DRIVE_FIXED, 1, 11}, 1, true},
    {"lower-case letter", L'c', {DRIVE_FIXED, 1, 11}, 1, true},
    {"USB disk reported as fixed", L'E', {DRIVE_FIXED, 1, kBusUsb}, 2, false},
    {"IEEE 1394 disk reported as fixed", L'E', {DRIVE_FIXED, 1, kBus1394}, 2, false},
    {"fixed disk whose volume cannot be opened", L'D', {DRIVE_FIXED, 1, std::nullopt}, 1, true},
    {"removable drive", L'F', {DRIVE_REMOVABLE, 1, 11}, 2, false},
    {"network drive", L'N', {DRIVE_REMOTE, 1, std::nullopt}, 3, false},
    {"CD-ROM", L'R', {DRIVE_CDROM, 1, std::nullopt}, 4, false},
    {"RAM disk", L'M', {DRIVE_RAMDISK, 1, std::nullopt}, 5, true},
    {"RAM disk on a USB bus", L'M', {DRIVE_RAMDISK, 1, kBusUsb}, 5, false},
    {"unknown type", L'U', {DRIVE_UNKNOWN, 1, kBusUsb}, 1, true},
    {"no root folder", L'Z', {DRIVE_NO_ROOT_DIR, 1, kBusUsb}, 1, true},
};

TEST(DriveClassification, FollowsTheDriveTypeAndTheBus) {
  for (const DriveCase& c : kDriveCases) {
    // The fake is keyed by upper-case letters. For c, 99 - 32 = 67, which is C.
    wchar_t upper = c.letter >= L'a' ? static_cast<wchar_t>(c.letter - 32) : c.letter;
    FakeDrives drives({{upper, c.drive}});
    EXPECT_EQ(engine::ClassifyDrive(c.letter, drives.probe()), c.drive_class) << c.what;
    EXPECT_EQ(engine::IsLocalFixedDisk(c.letter, drives.probe()), c.local_fixed) << c.what;
    EXPECT_FALSE(drives.saw_lower_case()) << c.what;
  }
}

TEST(DriveClassification, PathsWithoutADriveLetterAreNotRefusedByClass) {
  FakeDrives drives(std::map<wchar_t, FakeDrive>{});
  // Without a letter the two functions part ways: the class is 1, as for a fixed disk, yet the
  // path is not taken for a local fixed disk.
  for (wchar_t first : {L'\\', L'1', L'.', L'\0'}) {
    EXPECT_EQ(engine::ClassifyDrive(first, drives.probe()), 1) << static_cast<int>(first);
    EXPECT_FALSE(engine::IsLocalFixedDisk(first, drives.probe())) << static_cast<int>(first);
  }
}

TEST(DriveClassification, TheBusIsAskedOnlyForFixedAndRamDisks) {
  FakeDrives drives({{L'F', {DRIVE_REMOVABLE, 1, kBusUsb}},
                     {L'N', {DRIVE_REMOTE, 1, kBusUsb}},
                     {L'R', {DRIVE_CDROM, 1, kBusUsb}}});
  engine::IsLocalFixedDisk(L'F', drives.probe());
  engine::IsLocalFixedDisk(L'N', drives.probe());
  engine::IsLocalFixedDisk(L'R', drives.probe());
  // Each drive here has a USB bus on record, so the answer has to come from the drive type alone.
  EXPECT_EQ(drives.bus_queries(), 0);
}

struct SpaceCase {
  std::optional<ULONGLONG> free_bytes;
  bool enough;
};

TEST(SpaceRule, NeedsMoreThanThreeHundredMillionBytes) {
  const SpaceCase cases[] = {
      {0, false},
      {299999999, false},
      {300000000, false},
      {300000001, true},
      {50000000000ull, true},
      {std::nullopt, true},  // unreadable counts as enough
  };
  for (const SpaceCase& c : cases) {
    FakeDrives drives({{L'C', {DRIVE_FIXED, c.free_bytes, 11}}});
    // Asks with a lower-case letter although the fake holds C, so the space check must convert the
    // letter as well.
    EXPECT_EQ(engine::HasRoomForProduct(L'c', drives.probe()), c.enough)
        << (c.free_bytes ? *c.free_bytes : 0);
  }
}

// Depends on the machine: C must be a local fixed disk, and its free space must exceed 300,000,000
// bytes or be unreadable.
TEST(DriveClassification, ThePrefixSystemDriveIsALocalFixedDisk) {
  EXPECT_EQ(engine::ClassifyDrive(L'C'), 1);
  EXPECT_TRUE(engine::IsLocalFixedDisk(L'c'));
  EXPECT_TRUE(engine::HasRoomForProduct(L'C'));
}

}  // namespace
