// Whether the installer has the administrator rights it needs, the request for an elevated
// copy of itself, and raising the window of another installer instance.
#pragma once

#include <windows.h>

#include <string>

#include "integrity/trusted_launch.h"

namespace app {

// The text the elevated copy's command line ends with; its presence marks a process that
// is itself the result of an elevation attempt.
constexpr wchar_t kElevationMarker[] = L"/elevated";

// True when the process lacks administrator rights: on Windows XP when the user is no
// administrator; elsewhere unless the user is an administrator and the token reports
// elevation (a failed query counts as "needs elevation").
bool NeedsElevation();

// The start-up's elevation step: NeedsElevation, except on Windows XP x64 (`xp_x64`), which
// knows no token elevation, where an administrator (`user_is_admin`) needs nothing.
bool ElevationRequired(bool user_is_admin, bool xp_x64);

// The texts of the elevation failure message.
void SetElevationTexts(const std::wstring& title, const std::wstring& failure_message);

// True when `command_line` holds the marker, in any letter case, anywhere.
bool HasElevationMarker(const std::wstring& command_line);

// Asks the shell for an elevated copy of this program with this process's command line
// and the marker. A process that already carries the marker shows the failure message and
// asks for nothing, so that there is never a chain of relaunches; so does a user whom
// Windows cannot elevate (no administrator token, UAC off), when `show_message`. True when
// the copy was requested; false when it was not (the program file refused by the trust
// check, which `refused` hears, or else the process-wide handler: the user is warned as for
// any refused launch; no own path; nothing that could elevate). A declined
// consent prompt is not noticed.
bool RelaunchElevated(bool show_message, const integrity::RefusedFileCallback& refused = nullptr);

// True when the administrator token of this logon (the linked token of a limited one; on
// Windows before Vista the process token) is a member of the built-in Administrators group.
bool LinkedTokenIsAdmin();

// True when the "EnableLUA" policy value (32-bit view) is the DWORD 1.
bool UacEnabled();

// Brings a window of another process to the foreground.
void BringWindowToFront(HWND window);

}  // namespace app
