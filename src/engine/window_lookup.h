// Finding and messaging the top-level windows of other programs by class.
#pragma once

#include <windows.h>

#include <vector>

namespace engine {

// FindWindowW run on a short-lived thread of this process, so that a look-up that
// blocks never holds up the caller's message queue. Null when there is none.
HWND FindWindowByClass(const wchar_t* class_name, const wchar_t* title);

// Every top-level window of that class on this desktop, in z-order. Unlike a look-up by
// title this sends no message to anyone, so it cannot block.
std::vector<HWND> FindWindowsByClass(const wchar_t* class_name);

// Posts a message to the window of that class, when there is one; returns the window it
// was posted to, or null.
HWND PostToWindowClass(const wchar_t* class_name, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace engine
