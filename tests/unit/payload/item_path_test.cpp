/*
 * Pins down the rules that decide where an unpacked archive item may land. A table of paths is
 * accepted or refused as text, then slash normalization, a containment check on full paths and
 * folder creation are tested in turn. The last two tests work below a scratch folder, the others
 * need no files.
 */
#include "data/item_path.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

struct PathCase {
  const wchar_t* path;
  bool relative;
};

class ItemPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ItemPathTest, RefusesEveryWayOut) {
  EXPECT_EQ(data::IsRelativeItemPath(GetParam().path), GetParam().relative) << GetParam().path;
}

// Dots inside a longer name pass, as in a..b or ..a, while "..", "... " and ".. " are refused as
// components, since Win32 drops trailing dots and spaces from names. The colon cases cover drives
// as well as alternate streams.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemPathTest,
    testing::Values(PathCase{L"a.dll", true}, PathCase{L"safemon\\sub\\a.dll", true},
                    PathCase{L".\\a.dll", true}, PathCase{L"a..b\\c", true},
                    PathCase{L"..a\\b", true}, PathCase{L"[Content]", true}, PathCase{L"", false},
                    PathCase{L"..", false}, PathCase{L"..\\a", false},
                    PathCase{L"a\\..\\..\\b", false}, PathCase{L"a/../b", false},
                    PathCase{L"\\a", false}, PathCase{L"/a", false},
                    PathCase{L"\\\\server\\share\\a", false}, PathCase{L"\\\\?\\C:\\a", false},
                    PathCase{L"C:\\a", false}, PathCase{L"C:a", false},
                    PathCase{L"a:stream", false}, PathCase{L"... \\a", false},
                    PathCase{L"a\\.. ", false}, PathCase{L"a\\...", false}));

TEST(ItemPath, NormalizesForwardSlashes) {
  EXPECT_EQ(data::NormalizeItemPath(L"a/b\\c/d"), L"a\\b\\c\\d");
}

TEST(ItemPath, InsideFolderOnlyBelowIt) {
  testing_support::ScratchFolder folder;
  const std::wstring root = folder.path() + L"\\out\\";
  EXPECT_TRUE(data::IsInsideFolder(root, root + L"a\\b.txt"));
  // A step up is fine as long as the result stays below the root: out\a\..\b.txt resolves to
  // out\b.txt.
  EXPECT_TRUE(data::IsInsideFolder(root, root + L"a\\..\\b.txt"));
  EXPECT_FALSE(data::IsInsideFolder(root, root + L"..\\b.txt"));
  // The sibling out2 starts with the same text as out, so a prefix comparison that ignored the
  // root's closing backslash would wrongly accept it.
  EXPECT_FALSE(data::IsInsideFolder(root, folder.path() + L"\\out2\\b.txt"));
  EXPECT_FALSE(data::IsInsideFolder(root, root));
  EXPECT_FALSE(data::IsInsideFolder(root, root + L"."));
}

TEST(ItemPath, CreatesEveryLevelOfTheChain) {
  testing_support::ScratchFolder folder;
  const std::wstring root = folder.path() + L"\\";
  data::CreateFolderChain(root, L"safemon\\sub\\deep");
  EXPECT_TRUE(base::IsDirectory(root + L"safemon"));
  EXPECT_TRUE(base::IsDirectory(root + L"safemon\\sub\\deep"));
  // Here safemon already exists, and an existing level must not keep the levels below it from
  // being made.
  data::CreateFolderChain(root, L"safemon\\other");
  EXPECT_TRUE(base::IsDirectory(root + L"safemon\\other"));
}

}  // namespace
