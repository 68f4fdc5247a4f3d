// User profiles and shell-folder values as the registry records them.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace system_info {

using NameMap = std::map<std::wstring, std::wstring>;  // lower-case name -> text
using FolderMap = std::map<int, std::wstring>;         // CSIDL -> path

// The subkey names of the profile list, in index order. With `users_only` the service
// accounts (identifiers of fewer than five parts) are left out. False when the list
// cannot be opened.
bool EnumerateProfiles(std::vector<std::wstring>* profiles, bool users_only);

// Expands %name% references from `map` (names looked up lower-cased), falling back to
// this process's environment. False when a fallback expansion did not fit.
bool ExpandWithMap(const std::wstring& text, std::wstring* out, const NameMap& map);

// The CSIDL of a "User Shell Folders" value name, or -1 when the name has none.
int CsidlOfShellFolderName(const std::wstring& name);

// Reads a "User Shell Folders" key into both maps. A missing key is not an error.
bool ReadShellFolders(HKEY root, const std::wstring& key, FolderMap* folders, NameMap* names);

// The environment variables of the machine (Session Manager), expandable ones expanded.
bool ReadSystemEnvironment(NameMap* environment);

}  // namespace system_info
