// The %productpath% macro of the file manifest.
#pragma once

#include <string>

namespace script {

// Lower-cases A..Z of a manifest "path" value, then puts `install_dir` (its letter case
// kept) in place of every "%productpath%". No other macro is expanded.
std::wstring ExpandProductPath(const std::wstring& path, const std::wstring& install_dir);

}  // namespace script
