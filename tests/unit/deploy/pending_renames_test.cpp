#include "engine/pending_renames.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/registry.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "deploy/pending_list.h"
#include "support/file_scratch.h"
#include "system/boot_deletion.h"

namespace {

using engine::PendingRename;

// Bars stand for the zeros because a wide literal with embedded zeros would be cut at the first
// one when it becomes a std::wstring. No terminator is added: "a||" gives exactly three
// characters, so a test spells out every zero it expects.
std::vector<wchar_t> Image(const std::wstring& text_with_bars) {
  std::vector<wchar_t> image;
  for (wchar_t c : text_with_bars) image.push_back(c == L'|' ? L'\0' : c);
  return image;
}

TEST(PendingRenames, ParsesDeletionPairsInsideTheList) {
  // A deletion's empty target looks like the end of a plain string list.
  const auto image = Image(L"\\??\\C:\\a.tmp||\\??\\C:\\b.tmp|!\\??\\C:\\b.dll||");
  // The strings are a.tmp, empty, b.tmp, !b.dll and a last empty one. Pairing them by position
  // makes the first empty string a target and the second an empty source, which ends the list. A
  // walk that stopped at the first double zero would lose the b.tmp pair.
  const auto pairs = engine::ParsePendingRenames(image.data(), image.size());
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].source, L"\\??\\C:\\a.tmp");
  EXPECT_EQ(pairs[0].target, L"");
  EXPECT_EQ(pairs[1].source, L"\\??\\C:\\b.tmp");
  // The leading "!", which marks a rename that may replace an existing file, stays part of the
  // target.
  EXPECT_EQ(pairs[1].target, L"!\\??\\C:\\b.dll");
}

// The strings pair up as (a, b) and then (empty, c). The empty string stands where a source
// belongs, so the walk ends there and c is never reported.
TEST(PendingRenames, EmptySourceEndsTheWalk) {
  const auto image = Image(L"\\??\\C:\\a|\\??\\C:\\b||\\??\\C:\\c||");
  const auto pairs = engine::ParsePendingRenames(image.data(), image.size());
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].target, L"\\??\\C:\\b");
}

TEST(PendingRenames, SerialisesPairsWithAFinalZero) {
  const std::vector<PendingRename> pairs = {{L"\\??\\C:\\x", L""}, {L"\\??\\C:\\y", L"\\??\\C:\\z"}};
  // Each pair is two zero-terminated strings, and one more zero closes the list: x 0 0 y 0 z 0 0.
  EXPECT_EQ(engine::SerializePendingRenames(pairs), Image(L"\\??\\C:\\x||\\??\\C:\\y|\\??\\C:\\z||"));
  // No pairs still give one character, the closing zero. MissingValueIsCreatedEmpty expects the
  // same image in the registry.
  EXPECT_EQ(engine::SerializePendingRenames({}), Image(L"|"));
  const auto image = engine::SerializePendingRenames(pairs);
  const auto back = engine::ParsePendingRenames(image.data(), image.size());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].target, L"\\??\\C:\\z");
}

struct SplitCase {
  const wchar_t* source;
  bool stale;
};

TEST(PendingRenames, OnlyStagedFilesInsideTheInstallFolderAreStale) {
  const SplitCase cases[] = {
      {L"\\??\\C:\\Program Files\\Tovren\\Brightwall\\x.tmp", true},
      {L"\\??\\c:\\program files\\tovren\\brightwall\\safemon\\Tov1A.TMP", true},
      {L"\\??\\C:\\Program Files\\Tovren\\Brightwall\\upd.cab", true},
      {L"\\??\\C:\\Program Files\\Tovren\\Brightwall\\x.dll", false},
      {L"\\??\\C:\\Program Files\\Tovren\\Brightwall2\\x.tmp", false},
      {L"\\??\\C:\\Other\\x.tmp", false},
      {L"C:\\Program Files\\Tovren\\Brightwall\\x.tmp", false},
  };
  // The folder is given with and without its closing backslash, and both forms must split the list
  // the same way.
  for (const std::wstring folder : {L"C:\\Program Files\\Tovren\\Brightwall",
                                    L"C:\\Program Files\\Tovren\\Brightwall\\"}) {
    std::vector<PendingRename> pairs;
    for (const SplitCase& c : cases) pairs.push_back({c.source, L"\\??\\C:\\t"});
    std::vector<PendingRename> kept;
    std::vector<std::wstring> stale;
    engine::SplitStaleRenames(pairs, folder, &kept, &stale);
    // The sum shows that no pair was lost or put on both sides; the walk below depends on it.
    ASSERT_EQ(kept.size() + stale.size(), pairs.size());
    // One cursor for each output advances as the cases are replayed, so the check also covers the
    // order within each output. The stale side holds bare sources, while the kept side holds whole
    // pairs with their targets.
    size_t k = 0, s = 0;
    for (const SplitCase& c : cases) {
      if (c.stale) {
        ASSERT_LT(s, stale.size());
        EXPECT_EQ(stale[s++], c.source);
      } else {
        ASSERT_LT(k, kept.size());
        EXPECT_EQ(kept[k].source, c.source);
        EXPECT_EQ(kept[k++].target, L"\\??\\C:\\t");
      }
    }
  }
}

// Only the first of the four planted pairs is stale, so the others move up by one: after[0] is
// planted[1] and after[2] is planted[3]. Its file goes along with the entry. The update folder is
// removed although no entry names it.
TEST(ClearPendingRenames, DropsStaleEntriesDeletesTheirFilesAndTheUpdateFolder) {
  deploy_test::PendingListGuard guard;
  testing_support::ScratchFolder folder;
  const std::wstring dir = folder.With(L"Brightwall");
  ::CreateDirectoryW(dir.c_str(), nullptr);
  ::CreateDirectoryW((dir + L"\\update").c_str(), nullptr);
  ::CreateDirectoryW((dir + L"\\update\\deep").c_str(), nullptr);
  // A file two levels down means that the update folder can only go if its contents are removed
  // first, at every depth.
  file_test::WriteText(dir + L"\\update\\deep\\patch.bin", "p");
  file_test::WriteText(dir + L"\\x.tmp", "stale");
  file_test::WriteText(dir + L"\\keep.dll", "keep");
  // The sibling's name begins with the install folder's name, so a comparison of leading text
  // alone would take its y.tmp for a stale file.
  const std::wstring sibling = folder.With(L"Brightwall2");
  ::CreateDirectoryW(sibling.c_str(), nullptr);
  file_test::WriteText(sibling + L"\\y.tmp", "other product");

  const std::vector<PendingRename> planted = {
      {L"\\??\\" + dir + L"\\x.tmp", L"!\\??\\" + dir + L"\\a.dll"},
      {L"\\??\\" + dir + L"\\keep.dll", L""},
      {L"\\??\\" + sibling + L"\\y.tmp", L""},
      {L"\\??\\C:\\elsewhere\\z.tmp", L"\\??\\C:\\elsewhere\\z.dll"},
  };
  deploy_test::WritePendingList(planted);

  EXPECT_TRUE(engine::ClearPendingRenames(dir));

  const auto after = deploy_test::ReadPendingList();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].source, planted[1].source);
  EXPECT_EQ(after[0].target, L"");
  EXPECT_EQ(after[1].source, planted[2].source);
  EXPECT_EQ(after[2].target, planted[3].target);
  EXPECT_FALSE(base::PathExists(dir + L"\\x.tmp"));
  EXPECT_FALSE(base::PathExists(dir + L"\\update"));
  EXPECT_TRUE(base::PathExists(dir + L"\\keep.dll"));
  EXPECT_TRUE(base::PathExists(sibling + L"\\y.tmp"));
}

// Files that cannot be deleted now must stay on the list as deletions, and the three of them must
// cost one registry write, not one each.
TEST(ClearPendingRenames, BusyStaleFilesAreDeletedAtTheNextBootInOneWrite) {
  deploy_test::PendingListGuard guard;
  testing_support::ScratchFolder folder;
  // Stands for an install folder only administrators change (below program files).
  system_info::TrustFolderForBootDeletion(folder.path());
  std::vector<std::wstring> stale;
  std::vector<PendingRename> planted;
  // Declared after `folder`, so the handles close before the folder object is destroyed; until
  // then the files cannot be deleted.
  std::vector<base::UniqueFileHandle> holders;
  for (const wchar_t* name : {L"Tov12.tmp", L"Tov7.tmp", L"a.cab"}) {
    stale.push_back(folder.With(name));
    file_test::WriteText(stale.back(), "busy");
    // The planted entries are renames onto m.dll. The empty targets expected afterwards therefore
    // prove that they were rewritten, not merely left in place.
    planted.push_back({L"\\??\\" + stale.back(), L"!\\??\\" + folder.With(L"m.dll")});
    // Sharing only reads makes a deletion of the file fail with a sharing violation for as long as
    // the handle is open.
    holders.emplace_back(::CreateFileW(stale.back().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holders.back().valid());
  }
  deploy_test::WritePendingList(planted);

  // The counter may already hold writes from earlier tests, so only the difference counts.
  const int writes_before = system_info::BootDeletionListWritesForTest();
  EXPECT_TRUE(engine::ClearPendingRenames(folder.path()));
  EXPECT_EQ(system_info::BootDeletionListWritesForTest() - writes_before, 1);

  // Each now a deletion, in the order the list had them.
  const auto after = deploy_test::ReadPendingList();
  ASSERT_EQ(after.size(), stale.size());
  for (size_t i = 0; i < stale.size(); ++i) {
    EXPECT_TRUE(base::EqualsNoCase(after[i].source, L"\\??\\" + stale[i])) << i;
    EXPECT_EQ(after[i].target, L"") << i;
  }
  system_info::ForgetTrustedFoldersForTest();
}

TEST(ClearPendingRenames, MissingValueIsCreatedEmpty) {
  deploy_test::PendingListGuard guard;
  testing_support::ScratchFolder folder;
  {
    base::RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                         KEY_SET_VALUE, base::RegView::kDefault), ERROR_SUCCESS);
    key.DeleteValue(L"PendingFileRenameOperations");
  }
  EXPECT_TRUE(engine::ClearPendingRenames(folder.path()));
  base::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                       KEY_QUERY_VALUE, base::RegView::kDefault), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(::RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type, nullptr,
                               &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(size, sizeof(wchar_t));
}

TEST(ClearPendingRenames, ValueOfAnotherTypeIsLeftAlone) {
  deploy_test::PendingListGuard guard;
  testing_support::ScratchFolder folder;
  base::RegKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                       KEY_SET_VALUE | KEY_QUERY_VALUE, base::RegView::kDefault), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(L"PendingFileRenameOperations", L"not a list"), ERROR_SUCCESS);
  EXPECT_TRUE(engine::ClearPendingRenames(folder.path()));
  EXPECT_EQ(key.ReadString(L"PendingFileRenameOperations").value_or(L""), L"not a list");
}

TEST(ClearPendingRenames, EmptyFolderChangesNothing) {
  deploy_test::PendingListGuard guard;
  // An empty folder is a prefix of every path, so a plain prefix match would take this .tmp entry
  // for a stale one. The call must fail before it touches the list.
  const std::vector<PendingRename> planted = {{L"\\??\\C:\\x.tmp", L""}};
  deploy_test::WritePendingList(planted);
  EXPECT_FALSE(engine::ClearPendingRenames(L""));
  EXPECT_EQ(deploy_test::ReadPendingList().size(), 1u);
}

}  // namespace
