#include "engine/folder_check.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "engine/drive_checks.h"
#include "engine/write_test.h"

namespace engine {

int CheckFolder(const std::wstring& path, const DriveProbe& probe) {
  if (path.size() < 4 || path.size() >= MAX_PATH) return 101;
  if (ClassifyDrive(path[0], probe) != kDriveLocalFixed) return 112;
  if (!HasRoomForProduct(path[0], probe)) return 111;
  ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  if (!base::IsDirectory(path) || !WriteTest(path)) return 108;
  return 0;
}

}  // namespace engine
