// Loads a module only when it is already loaded, the self-protection driver vouches for
// this process, or the module carries a valid signature of the maker.
#pragma once

#include <windows.h>

#include <string>

namespace integrity {

// The module's handle (one more reference to it), or null when it was refused or could
// not be loaded.
HMODULE TrustedLoadLibrary(const std::wstring& path);

}  // namespace integrity
