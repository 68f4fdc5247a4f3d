// Start-menu and desktop shortcuts of the product, and the registration step that makes
// them together with the uninstall entry.
#pragma once

#include <string>

namespace engine {

// Saves a shell link at `link` to `target` (working folder: the target's folder), with
// `arguments` when not null and the target's icon `icon_index` when above 0. Overwrites.
bool CreateShortcut(const std::wstring& target, const std::wstring& link, const wchar_t* arguments,
                    int icon_index);

// Deletes `folder`\<lnk1> for the "lnk1" text of every offered language.
bool RemoveLanguageShortcuts(const std::wstring& folder);
// Deletes the tree `folder`\<lnkpath> for the "lnkpath" text of every offered language.
bool RemoveLanguageFolders(const std::wstring& install_dir, const std::wstring& folder);

// Replaces the shortcuts of any earlier installation (any language) with the current
// language's, then writes the uninstall entry showing `display_version` (the product
// snapshot's version; left out when empty). False only when the entry's key cannot be
// opened.
bool RegisterShortcutsAndUninstall(const std::wstring& display_version);

}  // namespace engine
