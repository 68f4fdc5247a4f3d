// Whether the installer has the administrator rights it needs, and raising the
// window of another installer instance.
#pragma once

#include <windows.h>

#include <string>

namespace app {

// True when the process lacks administrator rights: on Windows XP when the user is no
// administrator; elsewhere unless the user is an administrator and the token reports
// elevation (a failed query counts as "needs elevation").
bool NeedsElevation();

// The texts of the elevation failure message.
void SetElevationTexts(const std::wstring& title, const std::wstring& failure_message);

// Brings a window of another process to the foreground.
void BringWindowToFront(HWND window);

}  // namespace app
