// The installer from start to end: start-up, the silent or the interactive road, and
// the tear-down. Returns the process exit code.
#pragma once

#include <windows.h>

namespace app {

int RunInstaller(HINSTANCE instance, const wchar_t* command_line, int show_command);

}  // namespace app
