// What the drive checks ask Windows about a drive letter, behind one seam so that the
// rules can be run against removable, network and nearly full drives that a test
// machine does not have.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace engine {

struct DriveProbe {
  // GetDriveTypeW of "X:\".
  std::function<UINT(wchar_t letter)> drive_type;
  // Bytes free to the caller on "X:\"; none when they cannot be read.
  std::function<std::optional<ULONGLONG>(wchar_t letter)> free_bytes;
  // The storage bus of the volume "\\.\X:"; none when the volume cannot be opened or
  // does not describe itself.
  std::function<std::optional<DWORD>(wchar_t letter)> bus_type;
};

// The probe that asks the running system.
const DriveProbe& SystemDriveProbe();

}  // namespace engine
