/*
 * Turns the problems of a chosen folder or of the work folder into language-table keys, with an
 * empty string for no problem.
 */
#include "engine/chosen_folder_checks.h"

#include "base/files.h"
#include "engine/drive_checks.h"

namespace engine {

std::wstring CheckChosenFolder(const std::wstring& folder, const DriveProbe& probe) {
  if (folder.empty() || !base::IsDirectory(folder)) return L"ERROR_NOTWRITEABLE";
  // Exactly 100 characters still pass; 101 fail.
  if (folder.size() > kLongestChosenFolder) return L"ERROR_TOO_LANG";
  if (folder.compare(0, 2, L"\\\\") == 0) return L"ERROR_NOUDISK";
  // The first character is taken as the drive letter, so empty and network paths have to be turned
  // away before this point.
  if (ClassifyDrive(folder[0], probe) != kDriveLocalFixed) return L"ERROR_NOUDISK";
  if (!HasRoomForProduct(folder[0], probe)) return L"ERROR_NODISKSPACE";
  return {};
}

std::wstring WorkFolderStatusKey(int status) {
  switch (status) {
    case 0:
      return {};
    case 108:
      return L"ERROR_TEMPUNWRITEABLE";
    case 111:
      return L"ERROR_TEMPNODISKSPACE";
    case 112:
      return L"ERROR_TEMPNOUDISK";
    default:
      return L"ERROR_TEMPNOTAVAILABLE";
  }
}

}  // namespace engine
