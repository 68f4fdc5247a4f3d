// A new installation moves each checked unpacked file into the install folder.
#include "engine/move_into_place.h"

#include <gtest/gtest.h>

#include <string>

#include "base/crc32.h"
#include "base/files.h"
#include "base/scoped_handle.h"
#include "engine/unpacked_file.h"
#include "support/file_scratch.h"
#include "support/scratch_folder.h"

namespace {

using file_test::ReadText;
using file_test::WriteText;

constexpr char kPacked[] = "the packed bytes of NvService.exe";

class MoveIntoPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(source_, kPacked);
    // The checksum covers sizeof(kPacked) - 1 bytes because the array ends in a null that
    // WriteText does not put in the file.
    held_ = engine::HoldUnpackedFile(source_, base::Crc32(kPacked, sizeof(kPacked) - 1), true);
    ASSERT_TRUE(held_.valid());
  }

  // The order of these members matters: source_ is built from scratch_, and held_, declared last,
  // is closed before the scratch folder object is destroyed.
  testing_support::ScratchFolder scratch_;
  const std::wstring source_ = scratch_.With(L"NvService.exe");
  base::UniqueFileHandle held_;
};

TEST_F(MoveIntoPlace, MovesTheHeldFileIntoANewFolder) {
  // Neither install nor safemon exists yet, so the move has to create both.
  const std::wstring target = scratch_.With(L"install\\safemon\\NvService.exe");
  ASSERT_TRUE(engine::MoveHeldFileIntoPlace(held_.get(), source_, target));
  EXPECT_FALSE(base::PathExists(source_));
  // Still held where it went: nobody rewrites it before the handle goes.
  base::UniqueFileHandle writer(::CreateFileW(target.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid());
  // The handle follows the file through the rename, so it is released before the content is read
  // at the new path.
  held_.reset();
  EXPECT_EQ(ReadText(target), kPacked);
}

TEST_F(MoveIntoPlace, AnExistingTargetStaysAndTheFileIsLeftToBeCopied) {
  const std::wstring target = scratch_.With(L"NvService.old");
  WriteText(target, "the installed copy");
  // A false result must leave both files untouched, so that the caller can still copy from
  // source_.
  EXPECT_FALSE(engine::MoveHeldFileIntoPlace(held_.get(), source_, target));
  EXPECT_EQ(ReadText(target), "the installed copy");
  held_.reset();
  EXPECT_EQ(ReadText(source_), kPacked);
}

TEST_F(MoveIntoPlace, NothingElseCanTakeOrChangeTheFileWhileItIsHeldForTheMove) {
  const std::wstring foreign = scratch_.With(L"foreign.exe");
  WriteText(foreign, "a foreign program");
  // Each attempt goes through a path while held_ stays open. The final read shows that the
  // refusals left the bytes unchanged, not merely that the calls reported failure.
  EXPECT_FALSE(::MoveFileExW(source_.c_str(), scratch_.With(L"elsewhere.exe").c_str(), 0))
      << "moved away by someone else";
  EXPECT_FALSE(::MoveFileExW(foreign.c_str(), source_.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "replaced by a rename";
  EXPECT_FALSE(::DeleteFileW(source_.c_str())) << "deleted";
  held_.reset();
  EXPECT_EQ(ReadText(source_), kPacked);
}

}  // namespace
