#include "engine/shortcuts.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "base/com_ptr.h"
#include "base/files.h"
#include "base/registry.h"
#include "base/strings.h"
#include "engine/uninstall_entry.h"
#include "register/lang_fixture.h"
#include "support/file_scratch.h"
#include "support/scratch_key.h"
#include "script/delete_ops.h"

namespace {

// TRUE asks the shell to create the folder when it is missing. The call's result is not looked at:
// on failure the zeroed buffer comes back as an empty string.
std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE);
  return path;
}

// The target a link file points at; empty when it cannot be read.
std::wstring LinkTarget(const std::wstring& link) {
  // Declared before the interface pointers so that it is destroyed after them; they must be
  // released while COM is still initialised on this thread.
  base::ScopedCoInitialize com;
  base::ComPtr<IShellLinkW> shell_link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IShellLinkW,
                                shell_link.put_void())))
    return {};
  // The link object has no load method of its own. Its contents come in through the IPersistFile
  // interface of the same object, after which shell_link answers for the file.
  base::ComPtr<IPersistFile> file;
  if (FAILED(shell_link.As(IID_IPersistFile, &file)) || FAILED(file->Load(link.c_str(), STGM_READ)))
    return {};
  // GetPath reports a link without a path as S_FALSE, which FAILED lets through; the zeroed buffer
  // then gives the empty result.
  wchar_t target[MAX_PATH] = {};
  if (FAILED(shell_link->GetPath(target, MAX_PATH, nullptr, 0))) return {};
  return target;
}

// Works in the all-users Start menu and desktop and under HKEY_LOCAL_MACHINE, so the test process
// needs the rights to write there.
class ShortcutsTest : public testing::Test {
 protected:
  // Cleaning before the test as well covers files left by a run that was broken off before
  // TearDown.
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  void Clean() {
    // These two lists have to cover each folder and link name the fixture's tests create or cause
    // to be created in the shell folders; a name left out would stay on the machine.
    for (const wchar_t* name : {L"Tovren Test Center", L"Tovren Test Zentrum"})
      script::DeleteTree(base::JoinPath(programs_, name), false);
    for (const wchar_t* name : {L"Tovren Brightwall.lnk", L"Brightwall Start.lnk"}) {
      ::DeleteFileW(base::JoinPath(desktop_, name).c_str());
      ::DeleteFileW(base::JoinPath(own_desktop_, name).c_str());
    }
  }

  // GoogleTest builds a new fixture object for each test, so this key and the folder paths are set
  // up afresh, and the key is released only after TearDown has run.
  const testing_support::ScratchKey uninstall_entry_{HKEY_LOCAL_MACHINE, engine::kUninstallKey};
  const std::wstring programs_ = ShellFolder(CSIDL_COMMON_PROGRAMS);
  const std::wstring desktop_ = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  const std::wstring own_desktop_ = ShellFolder(CSIDL_DESKTOP);
};

TEST_F(ShortcutsTest, LinksPointAtTheProgramsAndEarlierLanguagesAreRemoved) {
  ASSERT_FALSE(programs_.empty());
  testing_support::ScratchFolder dir;
  // An earlier installation in German.
  const std::wstring old_folder = base::JoinPath(programs_, L"Tovren Test Zentrum\\Brightwall");
  // Creates the missing parent levels too. An existing folder would give another code, so
  // ERROR_SUCCESS also shows that Clean left nothing here.
  ASSERT_EQ(::SHCreateDirectoryExW(nullptr, old_folder.c_str(), nullptr), ERROR_SUCCESS);
  // Plain text instead of real links is enough: what counts for these files is their name and
  // place.
  file_test::WriteText(base::JoinPath(old_folder, L"Deinstallieren.lnk"), "old");
  file_test::WriteText(base::JoinPath(desktop_, L"Brightwall Start.lnk"), "old");
  file_test::WriteText(base::JoinPath(own_desktop_, L"Tovren Brightwall.lnk"), "old");

  register_test::LangFixture lang(dir.path(), L"en", false);
  EXPECT_TRUE(engine::RegisterShortcutsAndUninstall(L"3.0.2.1024"));

  const std::wstring menu = base::JoinPath(programs_, L"Tovren Test Center\\Tovren Brightwall");
  const std::wstring main_program = dir.With(L"NvSafeMain.exe");
  struct Link {
    std::wstring file;
    std::wstring target;
  };
  const Link links[] = {
      {base::JoinPath(menu, L"Tovren Brightwall.lnk"), main_program},
      {base::JoinPath(desktop_, L"Tovren Brightwall.lnk"), main_program},
      {base::JoinPath(menu, L"Uninstall.lnk"), dir.With(L"Uninstall.exe")},
  };
  // The comparison ignores case because Windows paths do, and the stored target may differ from
  // the expected one in case alone.
  for (const Link& link : links) {
    EXPECT_TRUE(base::EqualsNoCase(LinkTarget(link.file), link.target))
        << base::WideToUtf8(link.file) << " -> " << base::WideToUtf8(LinkTarget(link.file));
  }
  EXPECT_FALSE(base::PathExists(old_folder));
  EXPECT_FALSE(base::PathExists(base::JoinPath(desktop_, L"Brightwall Start.lnk")));
  // If both desktops are the same folder, the new link checked above sits at exactly this path, so
  // its absence can be expected only when they differ.
  if (!base::EqualsNoCase(own_desktop_, desktop_)) {
    EXPECT_FALSE(base::PathExists(base::JoinPath(own_desktop_, L"Tovren Brightwall.lnk")));
  }
}

TEST_F(ShortcutsTest, UninstallEntryLivesInThe64BitView) {
  testing_support::ScratchFolder dir;
  register_test::LangFixture lang(dir.path(), L"de", false);
  EXPECT_TRUE(engine::RegisterShortcutsAndUninstall(L"3.0.2.1024"));

  base::RegKey entry;
  ASSERT_EQ(entry.Open(HKEY_LOCAL_MACHINE, engine::kUninstallKey, KEY_READ, base::RegView::k64), ERROR_SUCCESS);
  struct Row {
    const wchar_t* name;
    std::wstring value;
  };
  const Row rows[] = {
      {L"Edition", L"Professional"},
      {L"DisplayIcon", dir.With(L"NvSafeMain.exe")},
      {L"UninstallString", L"\"" + (dir.With(L"Uninstall.exe")) + L"\""},
      {L"DisplayName", L"Tovren Brightwall DE"},
      {L"InstallLocation", dir.path()},
      {L"Publisher", L"Tovren Sicherheit"},
      {L"DisplayVersion", L"3.0.2.1024"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(entry.ReadString(row.name).value_or(L"<none>"), row.value) << base::WideToUtf8(row.name);
  }
  EXPECT_EQ(entry.ReadDword(L"EstimatedSize"), std::optional<DWORD>(102400));
  base::RegKey in32;
  EXPECT_NE(in32.Open(HKEY_LOCAL_MACHINE, engine::kUninstallKey, KEY_READ, base::RegView::k32),
            ERROR_SUCCESS);
}

TEST_F(ShortcutsTest, EmptyVersionIsLeftOut) {
  testing_support::ScratchFolder dir;
  register_test::LangFixture lang(dir.path(), L"en", true);
  EXPECT_TRUE(engine::RegisterShortcutsAndUninstall(L""));
  base::RegKey entry;
  ASSERT_EQ(entry.Open(HKEY_LOCAL_MACHINE, engine::kUninstallKey, KEY_READ, base::RegView::k64), ERROR_SUCCESS);
  EXPECT_FALSE(entry.HasValue(L"DisplayVersion"));
  EXPECT_TRUE(entry.HasValue(L"DisplayName"));
}

TEST(CreateShortcut, SetsArgumentsWorkingFolderAndIcon) {
  testing_support::ScratchFolder dir;
  // The bin level makes the parent of the target differ from the scratch folder, so the working
  // folder check below can tell the two apart.
  const std::wstring target = dir.With(L"bin\\tool.exe");
  const std::wstring link = dir.With(L"tool.lnk");
  ASSERT_TRUE(engine::CreateShortcut(target, link, L"/start", 2));
  base::ScopedCoInitialize com;
  base::ComPtr<IShellLinkW> shell_link;
  ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IShellLinkW,
                                           shell_link.put_void())));
  base::ComPtr<IPersistFile> file;
  ASSERT_TRUE(SUCCEEDED(shell_link.As(IID_IPersistFile, &file)));
  ASSERT_TRUE(SUCCEEDED(file->Load(link.c_str(), STGM_READ)));
  wchar_t text[MAX_PATH] = {};
  shell_link->GetArguments(text, MAX_PATH);
  EXPECT_STREQ(text, L"/start");
  shell_link->GetWorkingDirectory(text, MAX_PATH);
  EXPECT_TRUE(base::EqualsNoCase(text, dir.With(L"bin")));
  // Starts at a value other than the expected 2, so a failed read can't pass for the right icon.
  int icon = 0;
  shell_link->GetIconLocation(text, MAX_PATH, &icon);
  EXPECT_EQ(icon, 2);
}

}  // namespace
