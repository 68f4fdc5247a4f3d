// The compiler's thread runtime calls GetTickCount64, which Windows XP's kernel32 does not
// export; an import of it alone would keep XP from loading the program. This import slot
// satisfies the runtime's reference inside the executable and asks kernel32 at run time.
#include <windows.h>

#include "base/system_features.h"

namespace {

using GetTickCount64Fn = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI TickCount64() { return base::TickCount64(); }

}  // namespace

extern "C" {
GetTickCount64Fn bw_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = &TickCount64;
}
