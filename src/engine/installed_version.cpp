/*
 * Reads the version of NvVer.dll in the product folder and of the installer's own module, then
 * compares the two. A path that is empty or too long, or a version that cannot be read, gives 1,
 * just as an older installed product does.
 */
#include "engine/installed_version.h"

#include <windows.h>

#include "base/files.h"
#include "data/product_folder.h"
#include "system/file_version.h"

namespace engine {

int CompareInstalledVersion(const std::wstring& installed_folder, const std::wstring& own_module) {
  // Without a folder the path would name the current drive's root.
  if (installed_folder.empty() || installed_folder.size() >= MAX_PATH) return 1;
  DWORD installed_ms = 0, installed_ls = 0, own_ms = 0, own_ls = 0;
  if (!system_info::GetFileVersion(base::JoinPath(installed_folder, L"NvVer.dll"), &installed_ms,
                                   &installed_ls))
    return 1;
  if (!system_info::GetFileVersion(own_module, &own_ms, &own_ls)) return 1;
  // The installer's version goes first, so a positive result means the installer is newer.
  return system_info::CompareVersions(own_ms, own_ls, installed_ms, installed_ls);
}

int CompareInstalledVersion() {
  return CompareInstalledVersion(data::InstalledProductFolder(), base::ModulePath());
}

}  // namespace engine
