// Whether a drive may hold the installed product or the work folder: its kind, whether
// it is a disk fixed inside the machine, and whether it has room.
#pragma once

#include <windows.h>

#include <string>

#include "engine/drive_probe.h"

namespace engine {

enum DriveClass : int {
  kDriveLocalFixed = 1,  // also any path that does not start with a letter
  kDriveRemovable = 2,   // also a fixed disk on an external bus
  kDriveNetwork = 3,
  kDriveCdRom = 4,
  kDriveRamDisk = 5,
};

// Whether `path` names a share on another machine ("\\server\share\..." or with forward
// slashes). Such a folder is a network drive without a letter: it is refused before anything
// is written to it, so that no check reaches out to a machine the path names.
bool IsNetworkPath(const std::wstring& path);

// More than this many free bytes are needed; the messages call it "300 MB".
constexpr ULONGLONG kMinimumFreeBytes = 300000000;

// The class of the drive of `letter` (any letter case).
int ClassifyDrive(wchar_t letter, const DriveProbe& probe = SystemDriveProbe());

// False for non-letters, removable, network and CD-ROM drives and for disks on a USB or
// IEEE 1394 bus; true otherwise, also when the volume cannot be asked.
bool IsLocalFixedDisk(wchar_t letter, const DriveProbe& probe = SystemDriveProbe());

// The space rule: false only when the free bytes can be read and are not more than
// kMinimumFreeBytes.
bool HasRoomForProduct(wchar_t letter, const DriveProbe& probe = SystemDriveProbe());

}  // namespace engine
