// The reason Windows shows when a window refuses to let the session end (Windows Vista and
// later). The functions are looked up in the system's User32.dll at the moment of the call,
// so that the program also runs where they are missing; there they do nothing.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Registers `reason` for `window`; false where the system has no such reasons.
bool CreateShutdownBlockReason(HWND window, const std::wstring& reason);
// Removes the reason of `window`.
void DestroyShutdownBlockReason(HWND window);

}  // namespace ui
