// Whether this Windows is one the product runs on.
#pragma once

#include <windows.h>

namespace engine {

// The rule: `short_*` as GetVersion reports the version, `full_*` as GetVersionEx does.
// Windows XP and later, except 5.2 (Server 2003, XP x64).
bool IsSupportedVersion(DWORD short_major, DWORD short_minor, DWORD full_major, DWORD full_minor);

// The rule applied to the running system's answers. A GetVersionEx that fails counts as
// no 5.2.
bool IsSupportedWindows();

}  // namespace engine
