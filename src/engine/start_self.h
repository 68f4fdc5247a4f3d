// The installer started once more from its own file, as the start checks do after a restart.
#pragma once

#include <string>

namespace engine {

// Starts the program's own file again with `parameters` (a line that starts with a blank
// and names no program) once it passes the trust check; false when the file was refused
// or did not start.
bool StartSelf(const std::wstring& parameters);

}  // namespace engine
