// Whether a file may be started or loaded as the suite's own.
#pragma once

#include <string>

#include "integrity/public_dll_helper.h"

namespace integrity {

// True when the base library is available and either the self-protection driver vouches for
// this process or the library trusts the file. Without the base library nothing is trusted.
bool IsTrustedFile(const std::wstring& path);
// The same with another base library wrapper.
bool IsTrustedFile(const TovrenBaseExportFuncs& base_library, const std::wstring& path);

}  // namespace integrity
