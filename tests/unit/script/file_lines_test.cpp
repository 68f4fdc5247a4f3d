#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdlib>
#include <vector>

#include "base/registry.h"
#include "base/strings.h"
#include "script/delete_ops.h"
#include "script/file_ops.h"
#include "script/shell.h"
#include "system/boot_deletion.h"
#include "system/protected_folder.h"
#include "test_support.h"

namespace {

using script_test::Exists;
using testing_support::ScratchFolder;
using script_test::WriteText;

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE);
  return path;
}

std::wstring PendingRenames() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
               KEY_QUERY_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return {};
  DWORD type = 0, bytes = 0;
  if (::RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return {};
  std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
  ::RegQueryValueExW(key.get(), L"PendingFileRenameOperations", nullptr, &type,
                     reinterpret_cast<BYTE*>(&data[0]), &bytes);
  for (auto& c : data) {
    if (c == L'\0') c = L'|';
  }
  return data;
}

void ClearPendingRenames() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
               KEY_SET_VALUE, base::RegView::kDefault) == ERROR_SUCCESS)
    key.DeleteValue(L"PendingFileRenameOperations");
}

TEST(DeletePath, FilesFoldersAndReadOnly) {
  ScratchFolder folder;
  const std::wstring file = folder.With(L"plain.txt");
  const std::wstring read_only = folder.With(L"ro.txt");
  const std::wstring empty_dir = folder.With(L"empty");
  const std::wstring full_dir = folder.With(L"full");
  ASSERT_TRUE(WriteText(file, "x") && WriteText(read_only, "x"));
  ::SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ::CreateDirectoryW(empty_dir.c_str(), nullptr);
  ::CreateDirectoryW(full_dir.c_str(), nullptr);
  // With a file inside, the folder must be refused rather than emptied; clearing out folders is
  // left to DeleteTree.
  WriteText(full_dir + L"\\inner.txt", "x");
  ::SetFileAttributesW(empty_dir.c_str(), FILE_ATTRIBUTE_READONLY);

  EXPECT_TRUE(script::DeletePath(file, false));
  // DeleteFileW refuses a read-only file, so this holds only if the attribute is dealt with before
  // or during the deletion.
  EXPECT_TRUE(script::DeletePath(read_only, false));
  EXPECT_TRUE(script::DeletePath(empty_dir, false));
  EXPECT_FALSE(script::DeletePath(full_dir, false));
  EXPECT_FALSE(script::DeletePath(folder.With(L"missing.txt"), false));
  EXPECT_FALSE(Exists(file) || Exists(read_only) || Exists(empty_dir));
  EXPECT_TRUE(Exists(full_dir + L"\\inner.txt"));
}

TEST(DeleteTree, RemovesEverythingAndRefusesBadNames) {
  ScratchFolder folder;
  const std::wstring tree = folder.With(L"tree");
  ::CreateDirectoryW(tree.c_str(), nullptr);
  ::CreateDirectoryW((tree + L"\\a").c_str(), nullptr);
  ::CreateDirectoryW((tree + L"\\a\\b").c_str(), nullptr);
  WriteText(tree + L"\\a\\b\\deep.txt", "x");
  WriteText(tree + L"\\top.txt", "x");
  ::SetFileAttributesW((tree + L"\\top.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(script::DeleteTree(tree, false));
  EXPECT_FALSE(Exists(tree));
  EXPECT_FALSE(script::DeleteTree(L"", false));
  // MAX_PATH is 260 with the closing null, so 259 characters are the longest path that fits and
  // 260 are refused.
  EXPECT_FALSE(script::DeleteTree(std::wstring(260, L'a'), false));
  // A tree that isn't there counts as deleted, while DeletePath reports a missing file as a
  // failure.
  EXPECT_TRUE(script::DeleteTree(folder.With(L"never-there"), false));
}

// A folder link inside the tree: made by the host (the CTest entry unit_script_links
// passes a prepared tree, since Wine shows host symbolic links as reparse points) or, on
// Windows, with CreateSymbolicLinkW.
TEST(DeleteTree, DoesNotFollowALinkOutOfTheTree) {
  ScratchFolder folder;
  std::wstring outside = folder.With(L"outside");
  std::wstring tree = folder.With(L"tree");
  const char* prepared = std::getenv("BW_LINK_TREE");
  if (prepared) {
    std::wstring base_dir = base::Utf8ToWide(prepared);
    outside = base_dir + L"\\outside";
    tree = base_dir + L"\\tree";
  } else {
    ::CreateDirectoryW(outside.c_str(), nullptr);
    ::CreateDirectoryW(tree.c_str(), nullptr);
    using CreateLinkFn = BOOLEAN(WINAPI*)(const wchar_t*, const wchar_t*, DWORD);
    // Looked up at run time, so the test program still loads on a Windows whose kernel32 lacks the
    // function; the link is then left out and the test skips itself.
    auto create_link = reinterpret_cast<CreateLinkFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW")));
    if (create_link) create_link((tree + L"\\link").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  }
  ASSERT_TRUE(WriteText(outside + L"\\keep.txt", "x"));
  WriteText(tree + L"\\own.txt", "x");
  // Seeing keep.txt through the link proves that it works. Without this check the test would pass
  // with no link to follow.
  if (!Exists(tree + L"\\link\\keep.txt"))
    GTEST_SKIP() << "no folder link could be made here: ctest -R '^unit_script_links$' makes one";
  EXPECT_TRUE(script::DeleteTree(tree, false));
  EXPECT_TRUE(Exists(outside + L"\\keep.txt"));
  EXPECT_FALSE(Exists(tree + L"\\own.txt"));
}

TEST(DeleteTree, LockedFileIsLeftForTheNextStartWithItsFolders) {
  ScratchFolder folder;
  ClearPendingRenames();
  // A folder only administrators may change, as the elevated installer's work folder is.
  const std::wstring tree = folder.With(L"locked");
  // The folder's rights decide the outcome: a tree closed to plain users may have entries in the
  // boot list, while NothingWaitsForTheNextStartInAFolderUsersMayChange shows the other side.
  ASSERT_TRUE(system_info::CreateRunFolder(tree, true));
  ::CreateDirectoryW((tree + L"\\sub").c_str(), nullptr);
  WriteText(tree + L"\\sub\\busy.dll", "x");
  WriteText(tree + L"\\sub\\free.txt", "x");
  WriteText(tree + L"\\other.txt", "x");
  {
    // Opened without FILE_SHARE_DELETE, the file can't be deleted while this handle lives.
    base::UniqueFileHandle busy(::CreateFileW((tree + L"\\sub\\busy.dll").c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy.valid());
    EXPECT_TRUE(script::DeleteTree(tree, true));
    EXPECT_TRUE(Exists(tree + L"\\sub\\busy.dll"));
  }
  EXPECT_FALSE(Exists(tree + L"\\sub\\free.txt"));
  EXPECT_FALSE(Exists(tree + L"\\other.txt"));
  const std::wstring pending = script_test::ToLowerForTest(PendingRenames());
  // The bar pins the end of the path: without it the folder's path ending in \sub would also be
  // found inside \sub\busy.dll and prove nothing.
  for (const std::wstring& left : {tree + L"\\sub\\busy.dll", tree + L"\\sub", tree}) {
    EXPECT_NE(pending.find(script_test::ToLowerForTest(left) + L"|"), std::wstring::npos)
        << testing::PrintToString(left) << " in " << testing::PrintToString(pending);
  }
  ClearPendingRenames();
}

// The pairs of the system's list, each target (empty for a deletion) after its source.
std::vector<std::pair<std::wstring, std::wstring>> PendingPairs() {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  std::vector<std::wstring> parts;
  std::wstring part;
  for (wchar_t c : PendingRenames()) {
    if (c != L'|') {
      part += c;
      continue;
    }
    parts.push_back(part);
    part.clear();
  }
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
    pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

TEST(DeleteTree, SurvivorsOfATreeGoToTheNextStartInOneWriteAfterWhatWasThere) {
  ScratchFolder folder;
  ClearPendingRenames();
  const std::wstring tree = folder.With(L"many");
  ASSERT_TRUE(system_info::CreateRunFolder(tree, true));
  // An entry someone scheduled before stays first.
  const std::wstring earlier = tree + L"\\earlier.txt";
  ASSERT_TRUE(system_info::ScheduleBootDeletion(earlier));
  constexpr int kFolders = 4, kFilesPerFolder = 10;
  std::vector<base::UniqueFileHandle> busy;
  std::vector<std::wstring> locked;
  for (int f = 0; f < kFolders; ++f) {
    const std::wstring sub = tree + L"\\sub" + std::to_wstring(f);
    ::CreateDirectoryW(sub.c_str(), nullptr);
    ASSERT_TRUE(WriteText(sub + L"\\free.txt", "x"));
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const std::wstring file = sub + L"\\busy" + std::to_wstring(i) + L".dll";
      ASSERT_TRUE(WriteText(file, "x"));
      busy.emplace_back(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(busy.back().valid());
      locked.push_back(file);
    }
  }
  // Taken after the entry above was scheduled, so the difference counts DeleteTree's write alone:
  // one for 40 files, 4 folders and the tree.
  const int writes_before = system_info::BootDeletionListWritesForTest();
  EXPECT_TRUE(script::DeleteTree(tree, true));
  EXPECT_EQ(system_info::BootDeletionListWritesForTest() - writes_before, 1);
  busy.clear();

  const auto pairs = PendingPairs();
  const auto position = [&pairs](const std::wstring& path) {
    const std::wstring name = script_test::ToLowerForTest(L"\\??\\" + path);
    for (size_t i = 0; i < pairs.size(); ++i)
      if (script_test::ToLowerForTest(pairs[i].first) == name) return static_cast<int>(i);
    return -1;
  };
  // Every locked file, each folder after its files, the tree last; nothing else.
  ASSERT_EQ(pairs.size(), 1u + locked.size() + kFolders + 1u) << testing::PrintToString(PendingRenames());
  EXPECT_EQ(position(earlier), 0);
  for (const auto& pair : pairs) EXPECT_EQ(pair.second, L"") << testing::PrintToString(pair.first);
  for (int f = 0; f < kFolders; ++f) {
    const std::wstring sub = tree + L"\\sub" + std::to_wstring(f);
    EXPECT_FALSE(Exists(sub + L"\\free.txt"));
    // Place 0 belongs to the earlier entry and -1 means absent, so a place above 0 rules out both.
    ASSERT_GT(position(sub), 0) << testing::PrintToString(sub);
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const int file = position(sub + L"\\busy" + std::to_wstring(i) + L".dll");
      EXPECT_GT(file, 0);
      // The system works through the list in order and can remove only an empty folder, so the
      // files must come first.
      EXPECT_LT(file, position(sub));
    }
    EXPECT_LT(position(sub), position(tree));
  }
  EXPECT_EQ(position(tree), static_cast<int>(pairs.size()) - 1);
  ClearPendingRenames();
}

TEST(DeleteTree, NothingWaitsForTheNextStartInAFolderUsersMayChange) {
  ScratchFolder folder;  // below the user's own temporary folder
  ClearPendingRenames();
  const std::wstring tree = folder.With(L"users");
  ::CreateDirectoryW(tree.c_str(), nullptr);
  WriteText(tree + L"\\busy.dll", "x");
  WriteText(tree + L"\\free.txt", "x");
  {
    base::UniqueFileHandle busy(::CreateFileW((tree + L"\\busy.dll").c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy.valid());
    // True even though busy.dll stays and nothing is scheduled: the result doesn't promise that
    // the tree is gone.
    EXPECT_TRUE(script::DeleteTree(tree, true));
  }
  EXPECT_FALSE(Exists(tree + L"\\free.txt"));
  // At the next boot a user could have made the folder a link to anywhere.
  EXPECT_EQ(PendingRenames(), L"");
  ClearPendingRenames();
}

TEST(FileLines, DeldirThroughTheResolverAndOnlyOnFolders) {
  const std::wstring programs = ShellFolder(CSIDL_COMMON_PROGRAMS);
  ASSERT_FALSE(programs.empty());
  const std::wstring dir = programs + L"\\BwScriptFileLines";
  ::CreateDirectoryW(dir.c_str(), nullptr);
  WriteText(dir + L"\\a.lnk", "x");
  const std::wstring file = programs + L"\\BwScriptFileLines.txt";
  WriteText(file, "x");

  script::RunFileLine({L"deldir", L"common_programs", L"BwScriptFileLines.txt"});
  EXPECT_TRUE(Exists(file));
  script::RunFileLine({L"DelDir", L"COMMON_PROGRAMS", L"BwScriptFileLines"});
  EXPECT_FALSE(Exists(dir));
  // Three lines that must do nothing: one without a name, one with an unknown verb, one with an
  // unknown keyword. The file has to outlive them for the last line to prove anything.
  script::RunFileLine({L"delfile", L"common_programs"});
  script::RunFileLine({L"erase", L"common_programs", L"BwScriptFileLines.txt"});
  script::RunFileLine({L"delfile", L"bw_no_such_keyword", L"BwScriptFileLines.txt"});
  EXPECT_TRUE(Exists(file));
  script::RunFileLine({L"delfile", L"common_programs", L"BwScriptFileLines.txt"});
  EXPECT_FALSE(Exists(file));
}

TEST(FileLines, PerUserKeywordReachesTheOwnDesktop) {
  const std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  ASSERT_FALSE(desktop.empty());
  const std::wstring file = desktop + L"\\BwScriptDesktop.lnk";
  ASSERT_TRUE(WriteText(file, "x"));
  // The keyword maps to CSIDL_DESKTOP, 0, and the path above was asked for with
  // CSIDL_DESKTOPDIRECTORY, 16; the shell gives the same folder for both.
  script::RunFileLine({L"delfile", L"Desktop", L"BwScriptDesktop.lnk"});
  EXPECT_FALSE(Exists(file));
}

TEST(FileLines, PerUserKeywordTable) {
  const std::pair<const wchar_t*, int> keywords[] = {
      {L"desktop", 0},    {L"programs", 2},          {L"personal", 5}, {L"appdata", 26},
      {L"favorites", 6},  {L"startup", 7},           {L"recent", 8},   {L"sendto", 9},
      {L"startmenu", 11}, {L"desktopdirectory", 16}, {L"fonts", 20},   {L"cookies", 33},
      {L"history", 34},   {L"windows", 36},          {L"mypictures", 39},
  };
  for (const auto& k : keywords) EXPECT_EQ(script::PerUserFolderCsidl(k.first), k.second) << k.first;
  EXPECT_EQ(script::PerUserFolderCsidl(L"STARTMENU"), 11);
  // Common folders aren't per-user, and -1 tells the caller so; 0 couldn't, being the desktop's
  // own number.
  EXPECT_EQ(script::PerUserFolderCsidl(L"common_programs"), -1);
}

}  // namespace
