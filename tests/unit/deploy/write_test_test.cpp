/*
 * Checks that WriteTest accepts a folder it can write to, creates a missing one, and leaves no
 * test file behind. Paths that cannot become a folder must fail.
 */
#include "engine/write_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "support/file_scratch.h"

namespace {

// Everything in `folder` but "." and "..".
std::vector<std::wstring> Entries(const std::wstring& folder) {
  // Hidden leftovers would show up here as well only if ListFiles reports them; the two dot
  // entries are dropped so that an untouched folder counts as empty.
  std::vector<std::wstring> entries;
  for (const std::wstring& name : file_test::ListFiles(folder, L"*"))
    if (name != L"." && name != L"..") entries.push_back(name);
  return entries;
}

TEST(WriteTest, ExistingFolderPassesAndKeepsNoTestFile) {
  testing_support::ScratchFolder folder;
  EXPECT_TRUE(engine::WriteTest(folder.path()));
  EXPECT_TRUE(Entries(folder.path()).empty());
}

TEST(WriteTest, MissingFolderIsCreatedWithItsParents) {
  testing_support::ScratchFolder folder;
  // Three missing levels, so creating just the last one would not be enough.
  const std::wstring nested = folder.With(L"a\\b\\c");
  EXPECT_TRUE(engine::WriteTest(nested));
  EXPECT_TRUE(base::IsDirectory(nested));
  EXPECT_TRUE(Entries(nested).empty()) << "the write test left something behind";
}

TEST(WriteTest, PathThatIsAFileFails) {
  testing_support::ScratchFolder folder;
  file_test::WriteText(folder.With(L"plain"), "x");
  EXPECT_FALSE(engine::WriteTest(folder.With(L"plain")));
  // A file stands where a parent folder is needed, so creating the parents must fail too.
  EXPECT_FALSE(engine::WriteTest(folder.With(L"plain\\below")));
}

TEST(WriteTest, FolderOnAMissingDriveFails) {
  // This relies on the machine having no drive Q.
  EXPECT_FALSE(engine::WriteTest(L"Q:\\no\\such\\drive"));
}

}  // namespace
