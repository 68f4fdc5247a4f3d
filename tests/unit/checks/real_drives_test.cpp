#include <gtest/gtest.h>

#include <string>

#include "engine/chosen_folder_checks.h"
#include "engine/drive_checks.h"
#include "engine/folder_check.h"
#include "engine/install_preconditions.h"
#include "fake_drives.h"

namespace {

// Drive letters the test's CTest entry maps to host folders and gives Wine drive types:
// N: "network", F: "floppy", K: "hd". Without them the suite has nothing to look at.
class RealDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    if (checks_test::EnvText(L"BW_CHECKS_REAL_DRIVES").empty())
      GTEST_SKIP() << "needs the drives its CTest entry maps: ctest -R '^unit_checks_private$'";
  }
};

TEST_F(RealDrives, DriveTypesComeFromThePrefix) {
  EXPECT_EQ(::GetDriveTypeW(L"N:\\"), static_cast<UINT>(DRIVE_REMOTE));
  EXPECT_EQ(engine::ClassifyDrive(L'n'), 3);
  EXPECT_EQ(engine::ClassifyDrive(L'F'), 2);
  EXPECT_EQ(engine::ClassifyDrive(L'K'), 1);
  EXPECT_FALSE(engine::IsLocalFixedDisk(L'N'));
  EXPECT_FALSE(engine::IsLocalFixedDisk(L'F'));
  EXPECT_TRUE(engine::IsLocalFixedDisk(L'K'));
}

TEST_F(RealDrives, FoldersOnThemAreRefused) {
  EXPECT_EQ(engine::CheckFolder(L"N:\\Tovren_install_1\\"), 112);
  EXPECT_EQ(engine::CheckFolder(L"F:\\Tovren_install_1\\"), 112);
  EXPECT_EQ(engine::CheckFolder(L"K:\\Tovren_install_1\\"), 0);
  EXPECT_EQ(engine::CheckChosenFolder(L"N:\\"), L"ERROR_NOUDISK");
  EXPECT_EQ(engine::CheckChosenFolder(L"K:\\"), L"");

  engine::PreconditionFacts facts;
  facts.install_dir = L"N:\\Tovren\\Brightwall";
  EXPECT_EQ(engine::CheckInstallPreconditions(facts), 112);
  facts.install_dir = L"K:\\Tovren\\Brightwall";
  EXPECT_EQ(engine::CheckInstallPreconditions(facts), 0);
}

}  // namespace
