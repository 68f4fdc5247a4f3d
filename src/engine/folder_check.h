// The check a folder must pass before the installer puts files into it: the work folder
// and, on the silent road, its fallbacks on other drives.
#pragma once

#include <string>

#include "engine/drive_probe.h"

namespace engine {

// Creates `path` with its parents (when elevated: new, with a protected DACL) and proves
// it writable. 0 when usable; 101 for a path
// shorter than 4 or longer than 259 characters, 112 when its drive is not a fixed local
// disk, 111 when the drive has too little room, 108 when it cannot be created or written.
int CheckFolder(const std::wstring& path, const DriveProbe& probe = SystemDriveProbe());

}  // namespace engine
