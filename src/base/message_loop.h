// The standard message loop of a thread that owns windows.
#pragma once

#include <windows.h>

namespace base {

// Pumps messages until WM_QUIT; a failed GetMessageW is skipped, not taken as the end.
inline void RunMessageLoop() {
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return;
    if (got == -1) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace base
