// A hidden top-level window of a fixed class that lives until it is closed: the handle by
// which the installer finds a running program of the product and asks it to exit.
#pragma once

#include <windows.h>

namespace product {

// Runs the window's message loop; returns 0 after WM_CLOSE, 1 when the window cannot be made.
int RunWindowUntilClosed(HINSTANCE instance, const wchar_t* window_class);

}  // namespace product
