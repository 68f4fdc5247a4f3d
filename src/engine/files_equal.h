// Byte-for-byte comparison of two files.
#pragma once

#include <string>

namespace engine {

// True when both files can be opened for reading, have the same non-zero size (lower 32
// bits) and the same bytes.
bool FilesEqual(const std::wstring& a, const std::wstring& b);

}  // namespace engine
