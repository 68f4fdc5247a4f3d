// Where a component of the product lies inside the install folder.
#pragma once

#include <optional>
#include <string>

namespace system_info {

// `folder` and `relative` joined with one backslash (added when the folder does not end
// with one). Refused when the folder is empty or longer than 259 characters less the
// relative path's length, so that the joined path fits a 260-character buffer with its
// terminator.
std::optional<std::wstring> JoinComponentPath(const std::wstring& folder,
                                              const std::wstring& relative);

}  // namespace system_info
