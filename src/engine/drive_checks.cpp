/*
 * Sorts drives by combining the type Windows reports with the bus the disk sits on, both asked
 * through the probe. ClassifyDrive leaves what the type alone does not settle to IsLocalFixedDisk.
 * A bus or free space that cannot be read counts in the drive's favour.
 */
#include "engine/drive_checks.h"

#include <winioctl.h>

namespace engine {
namespace {

bool IsDriveLetter(wchar_t letter) { return letter >= L'A' && letter <= L'Z'; }

wchar_t Upper(wchar_t letter) {
  return (letter >= L'a' && letter <= L'z') ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
}

}  // namespace

bool IsNetworkPath(const std::wstring& path) {
  auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return path.size() >= 2 && slash(path[0]) && slash(path[1]);
}

int ClassifyDrive(wchar_t letter, const DriveProbe& probe) {
  letter = Upper(letter);
  // Paths without a drive letter are judged by the callers that can see the whole path.
  if (!IsDriveLetter(letter)) return kDriveLocalFixed;
  switch (probe.drive_type(letter)) {
    case DRIVE_REMOVABLE:
      return kDriveRemovable;
    case DRIVE_REMOTE:
      return kDriveNetwork;
    case DRIVE_CDROM:
      return kDriveCdRom;
    case DRIVE_RAMDISK:
      return kDriveRamDisk;
    // DRIVE_FIXED arrives here and is split by its bus: a USB disk becomes kDriveRemovable, a SATA
    // disk kDriveLocalFixed. Types such as DRIVE_NO_ROOT_DIR arrive too and end as
    // kDriveLocalFixed, since IsLocalFixedDisk answers true for them.
    default:
      return IsLocalFixedDisk(letter, probe) ? kDriveLocalFixed : kDriveRemovable;
  }
}

bool IsLocalFixedDisk(wchar_t letter, const DriveProbe& probe) {
  letter = Upper(letter);
  if (!IsDriveLetter(letter)) return false;
  const UINT type = probe.drive_type(letter);
  if (type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_CDROM) return false;
  if (type != DRIVE_FIXED && type != DRIVE_RAMDISK) return true;
  // An external disk reports itself as fixed; only its bus gives it away.
  const std::optional<DWORD> bus = probe.bus_type(letter);
  if (!bus) return true;
  return *bus != BusTypeUsb && *bus != BusType1394;
}

bool HasRoomForProduct(wchar_t letter, const DriveProbe& probe) {
  const std::optional<ULONGLONG> free_bytes = probe.free_bytes(Upper(letter));
  // The limit itself is too little: 300000000 free bytes are refused, 300000001 pass.
  return !free_bytes || *free_bytes > kMinimumFreeBytes;
}

}  // namespace engine
