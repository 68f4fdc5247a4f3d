// Whether files can be created in a folder.
#pragma once

#include <string>

namespace data {

// Creates `folder` with its parents when missing, then creates and removes a probe file
// in it; false when either fails.
bool EnsureWritableFolder(const std::wstring& folder);

}  // namespace data
