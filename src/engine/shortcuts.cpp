/*
 * Creates the product's shell links and clears away those of earlier installations.
 * RegisterShortcutsAndUninstall drives the sequence: it removes the old names in the offered
 * languages, creates the links in the current language and finishes with the uninstall entry,
 * whose result is the one it returns. Removal has to come before creation, because the names
 * removed can include those about to be made.
 */
#include "engine/shortcuts.h"

#include <windows.h>
#include <shlobj.h>

#include "base/com_ptr.h"
#include "base/files.h"
#include "data/lang_config.h"
#include "engine/uninstall_entry.h"
#include "script/shell.h"
#include "system/platform.h"

namespace engine {
namespace {

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  // TRUE has the shell create the folder when it is missing. A failure gives an empty string,
  // which callers test before joining names to it.
  if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE)) return {};
  return path;
}

}  // namespace

bool CreateShortcut(const std::wstring& target, const std::wstring& link, const wchar_t* arguments,
                    int icon_index) {
  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released while COM is still initialized.
  base::ScopedCoInitialize com;
  base::ComPtr<IShellLinkW> shell_link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IShellLinkW,
                                shell_link.put_void())))
    return false;
  base::ComPtr<IPersistFile> file;
  // IShellLinkW only edits the link in memory; saving it goes through the same object's
  // IPersistFile.
  if (FAILED(shell_link.As(IID_IPersistFile, &file))) return false;
  if (FAILED(shell_link->SetPath(target.c_str()))) return false;
  if (arguments && FAILED(shell_link->SetArguments(arguments))) return false;
  if (FAILED(shell_link->SetShowCmd(SW_SHOW))) return false;
  if (FAILED(shell_link->SetWorkingDirectory(base::FolderOf(target).c_str()))) return false;
  // With index 0 no icon is set, and the shell shows the target's own default icon.
  if (icon_index > 0 && FAILED(shell_link->SetIconLocation(target.c_str(), icon_index)))
    return false;
  // The link file is first written here, so a failure in an earlier step leaves an existing link
  // as it was.
  return SUCCEEDED(file->Save(link.c_str(), TRUE));
}

bool RemoveLanguageShortcuts(const std::wstring& folder) {
  const data::CLangConfig& lang = data::LangConfig();
  for (const std::wstring& code : lang.Languages()) {
    const std::wstring name = lang.table.GetString(code, L"lnk1");
    if (!name.empty()) ::DeleteFileW(base::JoinPath(folder, name).c_str());
  }
  return true;
}

bool RemoveLanguageFolders(const std::wstring& install_dir, const std::wstring& folder) {
  const data::CLangConfig& lang = data::LangConfig();
  script::CShell shell(install_dir);
  for (const std::wstring& code : lang.Languages()) {
    const std::wstring name = lang.table.GetString(code, L"lnkpath");
    // An empty name must be skipped: the path would then stand for `folder` itself, which for the
    // caller below is the whole common Programs menu.
    if (!name.empty()) shell.DeleteTree(base::JoinPath(folder, name), false);
  }
  return true;
}

bool RegisterShortcutsAndUninstall(const std::wstring& display_version) {
  const data::CLangConfig& lang = data::LangConfig();
  const std::wstring& dir = lang.install_dir;
  const std::wstring programs = ShellFolder(CSIDL_COMMON_PROGRAMS);
  const std::wstring desktop = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
  const std::wstring main_program = dir + L"\\NvSafeMain.exe";

  // Without the shell's folder every name below would be relative to the current folder.
  const std::wstring menu_folder =
      programs.empty() ? std::wstring() : base::JoinPath(programs, lang.Text(L"lnkpath"));
  if (!programs.empty()) {
    // This can delete the current language's folder too, so it has to run before that folder is
    // created and filled.
    RemoveLanguageFolders(dir, programs);
    if (!base::IsDirectory(menu_folder))
      ::SHCreateDirectoryExW(nullptr, menu_folder.c_str(), nullptr);
    const std::wstring main_link = base::JoinPath(menu_folder, lang.Text(L"lnk1"));
    // Windows 8 shows the desktop shortcut's program on its start screen already.
    if (system_info::IsWindows8Rtl()) {
      ::DeleteFileW(main_link.c_str());
    } else {
      CreateShortcut(main_program, main_link, nullptr, 0);
    }
  }

  // Earlier versions put the desktop shortcut on the installing user's own desktop.
  const std::wstring own_desktop = ShellFolder(CSIDL_DESKTOP);
  if (!own_desktop.empty())
    ::DeleteFileW(base::JoinPath(own_desktop, lang.Text(L"lnk1")).c_str());
  if (!desktop.empty()) {
    RemoveLanguageShortcuts(desktop);
    CreateShortcut(main_program, base::JoinPath(desktop, lang.Text(L"lnk1")), nullptr, 0);
  }
  // The uninstall link is made on Windows 8 as well, where the main program's menu link is left
  // out.
  if (!programs.empty()) {
    CreateShortcut(base::JoinPath(dir, L"Uninstall.exe"),
                   base::JoinPath(menu_folder, lang.Text(L"lnk2")), nullptr, 0);
  }

  // A shortcut that could not be made does not change the result.
  return WriteUninstallEntry({dir, lang.Text(L"title"), lang.Text(L"publisher"), display_version});
}

}  // namespace engine
