/*
 * Decides whether an archive item's path stays below the output folder and creates the folders it
 * needs. IsRelativeItemPath judges the text alone, while IsInsideFolder compares paths as the
 * system resolves them.
 */
#include "data/item_path.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/strings.h"

namespace data {
namespace {

// Windows drops trailing dots and blanks from path components, so ".. " or "..." can
// act as a parent reference; only "." itself is harmless.
bool IsDotsAndBlanks(const std::wstring& component) {
  if (component.empty() || component == L".") return false;
  return component.find_first_not_of(L". ") == std::wstring::npos;
}

// The first call yields the needed size, the second the path. An empty result means failure, which
// IsInsideFolder treats as not inside.
std::wstring FullPathOf(const std::wstring& path) {
  DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed + 1);
  DWORD length =
      ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length == 0 || length >= buffer.size()) return {};
  return std::wstring(buffer.data(), length);
}

}  // namespace

std::wstring NormalizeItemPath(std::wstring path) {
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Every component is tested: `a\.. \b` fails on its middle part, while `a\.\b` passes.
bool IsRelativeItemPath(const std::wstring& path) {
  if (path.empty() || path[0] == L'\\' || path[0] == L'/') return false;
  if (path.find(L':') != std::wstring::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    if (IsDotsAndBlanks(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool IsInsideFolder(const std::wstring& folder, const std::wstring& full_path) {
  std::wstring root = FullPathOf(folder);
  const std::wstring resolved = FullPathOf(full_path);
  if (root.empty() || resolved.empty()) return false;
  // Without the closing backslash, `C:\App` would also match `C:\Application\x`.
  if (root.back() != L'\\') root += L'\\';
  if (resolved.size() <= root.size()) return false;
  return base::EqualsNoCase(resolved.substr(0, root.size()), root);
}

// `a\b` creates `a`, then `a\b`. Results are not checked, so a failure shows only when the folder
// is used.
void CreateFolderChain(const std::wstring& folder, const std::wstring& relative) {
  size_t start = 0;
  for (;;) {
    const size_t end = relative.find(L'\\', start);
    // An `end` of 0 is a leading separator, which names no new level.
    if (end != 0) ::CreateDirectoryW((folder + relative.substr(0, end)).c_str(), nullptr);
    if (end == std::wstring::npos) return;
    start = end + 1;
  }
}

}  // namespace data
