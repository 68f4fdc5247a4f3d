// Starting a process at medium integrity, so that a program the elevated installer opens
// for the user (the product, a browser) does not run at the installer's high level.
#pragma once

#include <windows.h>

#include <functional>

namespace integrity {

// The longest command line the launch takes (characters, without the terminator).
constexpr size_t kMaxMediumIntegrityCommandLine = 519;

// Starts `command_line` (no application name; at most 519 characters) with a copy of this
// process's token labelled medium integrity. Nothing waits for the process. True when it
// was created; false for a null or too long command line or any failed step.
bool LaunchAtMediumIntegrity(const wchar_t* command_line);

// Creates the process from the prepared primary token and writable command line; true when
// it was created. The launch owns the token and closes it afterwards.
using TokenProcessStarter = std::function<bool(HANDLE token, wchar_t* command_line)>;

// The same launch with another last step (tests read the token back here).
bool LaunchAtMediumIntegrity(const wchar_t* command_line, const TokenProcessStarter& start);

}  // namespace integrity
