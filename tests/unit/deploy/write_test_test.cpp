#include "engine/write_test.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/file_scratch.h"

namespace {

TEST(WriteTest, ExistingFolderPassesAndKeepsNoTestFile) {
  testing_support::ScratchFolder folder;
  EXPECT_TRUE(engine::WriteTest(folder.path()));
  EXPECT_TRUE(file_test::ListFiles(folder.path(), L"writeable_test_*.dat").empty());
}

TEST(WriteTest, MissingFolderIsCreatedWithItsParents) {
  testing_support::ScratchFolder folder;
  const std::wstring nested = folder.With(L"a\\b\\c");
  EXPECT_TRUE(engine::WriteTest(nested));
  EXPECT_TRUE(base::IsDirectory(nested));
  EXPECT_TRUE(file_test::ListFiles(nested, L"*.dat").empty());
}

TEST(WriteTest, PathThatIsAFileFails) {
  testing_support::ScratchFolder folder;
  file_test::WriteText(folder.With(L"plain"), "x");
  EXPECT_FALSE(engine::WriteTest(folder.With(L"plain")));
  EXPECT_FALSE(engine::WriteTest(folder.With(L"plain\\below")));
}

TEST(WriteTest, FolderOnAMissingDriveFails) {
  EXPECT_FALSE(engine::WriteTest(L"Q:\\no\\such\\drive"));
}

}  // namespace
