/* Windows XP's kernel32 has no GetTickCount64, and a DLL that imports it does not load
   there. This import slot satisfies the references inside the DLL and asks kernel32 at
   run time, extending the 32-bit count on XP. */
#include <windows.h>

typedef ULONGLONG(WINAPI* GetTickCount64Fn)(void);

static ULONGLONG WINAPI TickCount64(void) {
  static GetTickCount64Fn system_function;
  static volatile LONG looked_up;
  static volatile LONG last, wraps;
  LONG now, previous;
  if (!looked_up) {
    system_function = (GetTickCount64Fn)(void*)GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                               "GetTickCount64");
    InterlockedExchange(&looked_up, 1);
  }
  if (system_function) return system_function();
  now = (LONG)GetTickCount();
  previous = InterlockedExchange(&last, now);
  if ((DWORD)now < (DWORD)previous) InterlockedIncrement(&wraps);
  return ((ULONGLONG)(DWORD)wraps << 32) | (DWORD)now;
}

GetTickCount64Fn bw_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = TickCount64;
