// Rules for the paths of archive items: where an item may be written, and the folders
// it needs.
#pragma once

#include <string>

namespace data {

// The name given to an item that carries no path.
inline constexpr wchar_t kNamelessItem[] = L"[Content]";

// Turns forward slashes into backslashes, so that every later step sees one separator.
std::wstring NormalizeItemPath(std::wstring path);

// False for a path that could reach outside the output folder: empty, rooted (a leading
// separator, which also covers UNC and device paths), any colon (drive letters and
// alternate streams), or a component made only of dots and blanks other than ".".
bool IsRelativeItemPath(const std::wstring& path);

// True when `full_path`, once the system has resolved it, lies strictly inside
// `folder` (which ends with a backslash).
bool IsInsideFolder(const std::wstring& folder, const std::wstring& full_path);

// Creates `folder` + `relative` level by level (`folder` ends with a backslash and
// exists); levels that exist already are left alone.
void CreateFolderChain(const std::wstring& folder, const std::wstring& relative);

}  // namespace data
