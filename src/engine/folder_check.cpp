#include "engine/folder_check.h"

#include <windows.h>

#include "base/files.h"
#include "base/status_codes.h"
#include "engine/drive_checks.h"
#include "engine/write_test.h"
#include "system/protected_folder.h"

namespace engine {

int CheckFolder(const std::wstring& path, const DriveProbe& probe) {
  if (path.size() < 4 || path.size() >= MAX_PATH) return base::kStatusNoWorkFolder;
  if (IsNetworkPath(path) || ClassifyDrive(path[0], probe) != kDriveLocalFixed)
    return base::kStatusNotFixedLocalDisk;
  if (!HasRoomForProduct(path[0], probe)) return base::kStatusNotEnoughSpace;
  // An elevated run keeps what it unpacks out of reach of the user's own programs, also
  // in a drive's root, where every authenticated user may change new folders.
  if (!system_info::CreateRunFolder(path, system_info::RunsAsAdministrator()) ||
      !WriteTest(path))
    return base::kStatusFolderNotWritable;
  return base::kStatusOk;
}

}  // namespace engine
