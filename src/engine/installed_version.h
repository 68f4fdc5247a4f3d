// How the installed product's version relates to this installer's own.
#pragma once

#include <string>

namespace engine {

// 1 when the product in `installed_folder` is older than `own_module` (or either version
// cannot be read), 0 when equal, -1 when the installed product is newer. The installed
// version is that of NvVer.dll.
int CompareInstalledVersion(const std::wstring& installed_folder, const std::wstring& own_module);

// The same for the folder recorded in the product's App Paths entry and this executable.
int CompareInstalledVersion();

}  // namespace engine
