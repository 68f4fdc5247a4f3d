#include "engine/folder_check.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "base/status_codes.h"
#include "engine/drive_checks.h"
#include "engine/write_test.h"

namespace engine {

int CheckFolder(const std::wstring& path, const DriveProbe& probe) {
  if (path.size() < 4 || path.size() >= MAX_PATH) return base::kStatusNoWorkFolder;
  if (ClassifyDrive(path[0], probe) != kDriveLocalFixed) return base::kStatusNotFixedLocalDisk;
  if (!HasRoomForProduct(path[0], probe)) return base::kStatusNotEnoughSpace;
  ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  if (!base::IsDirectory(path) || !WriteTest(path)) return base::kStatusFolderNotWritable;
  return base::kStatusOk;
}

}  // namespace engine
