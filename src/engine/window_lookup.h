// Finding and messaging the top-level windows of other programs by class.
#pragma once

#include <windows.h>

namespace engine {

// FindWindowW run on a short-lived thread of this process, so that a look-up that
// blocks never holds up the caller's message queue. Null when there is none.
HWND FindWindowByClass(const wchar_t* class_name, const wchar_t* title);

// Posts a message to the window of that class, when there is one; returns the window it
// was posted to, or null.
HWND PostToWindowClass(const wchar_t* class_name, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace engine
