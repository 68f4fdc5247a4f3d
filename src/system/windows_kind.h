// Classifying the running Windows into the product's OS kinds.
#pragma once

#include <windows.h>

namespace system_info {

enum OsKind : int {
  kOsUnknown = 0,
  kOsWindows2000 = 1,
  kOsWindowsXp = 2,
  kOsWindowsVista = 3,
  kOsWindows2003 = 4,
  kOsWindows7 = 5,
  kOsWindows2008 = 6,
  kOsWindows2008R2 = 7,
  kOsWindows8 = 8,
  kOsWindows81 = 9,
  kOsWindows10 = 10,
};

// The classification rule on its own, for a version, product type, native architecture
// (PROCESSOR_ARCHITECTURE_*) and suite mask.
OsKind ClassifyVersion(DWORD major, DWORD minor, BYTE product_type, WORD architecture,
                       WORD suite_mask);

// RtlGetVersion (or GetVersionExW), raised to the kernel file's version when that is newer.
OsKind ClassifyWindows(DWORD* major, DWORD* minor, DWORD* service_pack);

bool IsWindowsXpKind();

}  // namespace system_info
