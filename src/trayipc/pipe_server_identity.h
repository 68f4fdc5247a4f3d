// Who serves a pipe this process has opened: the full path of the serving program. Any
// process of the machine may create a pipe under a name the product uses before the
// product does, so the name alone says nothing about who answers.
#pragma once

#include <windows.h>

#include <string>

namespace trayipc {

// Empty when it cannot be told: the server has gone, its process cannot be opened, or
// Windows lacks the calls (Windows XP has no way to ask a pipe for its server).
std::wstring PipeServerImage(HANDLE pipe);

}  // namespace trayipc
