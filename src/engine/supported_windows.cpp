/*
 * Decides whether the product runs on this Windows from two version reports, GetVersion's and
 * GetVersionEx's.
 */
#include "engine/supported_windows.h"

#include "system/platform.h"

namespace engine {

bool IsSupportedVersion(DWORD short_major, DWORD short_minor, DWORD full_major, DWORD full_minor) {
  // 5.1 and 6.0 pass; 5.0, Windows 2000, does not.
  const bool xp_or_later = short_major > 5 || (short_major == 5 && short_minor != 0);
  const bool server_2003_family = full_major == 5 && full_minor == 2;
  return xp_or_later && !server_2003_family;
}

bool IsSupportedWindows() {
  const DWORD version = ::GetVersion();
  OSVERSIONINFOEXW full;
  if (!system_info::ReadVersionEx(&full)) full.dwMajorVersion = full.dwMinorVersion = 0;
  // GetVersion keeps the major number in the lowest byte: 6.1 arrives as 0x0106 in the low word.
  return IsSupportedVersion(LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)),
                            full.dwMajorVersion, full.dwMinorVersion);
}

}  // namespace engine
