// The compiler's thread runtime calls GetTickCount64, which Windows XP's kernel32 does not
// export; an import of it alone would keep XP from loading the program. This import slot
// satisfies the runtime's reference inside the executable and asks kernel32 at run time.
#include <windows.h>

namespace {

using GetTickCount64Fn = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI TickCount64() {
  static const GetTickCount64Fn system = reinterpret_cast<GetTickCount64Fn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
  if (system) return system();
  // XP: extend the 32-bit count, noticing each wrap (callers only compare nearby values).
  static volatile LONG last = 0;
  static volatile LONG wraps = 0;
  LONG now = static_cast<LONG>(::GetTickCount());
  LONG previous = ::InterlockedExchange(&last, now);
  if (static_cast<DWORD>(now) < static_cast<DWORD>(previous)) ::InterlockedIncrement(&wraps);
  return (static_cast<ULONGLONG>(static_cast<DWORD>(wraps)) << 32) | static_cast<DWORD>(now);
}

}  // namespace

extern "C" {
GetTickCount64Fn bw_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = &TickCount64;
}
