#include "script/delete_ops.h"

#include <windows.h>

#include "base/scoped_handle.h"

namespace script {
namespace {

bool RemoveAsItIs(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ::RemoveDirectoryW(path.c_str()) != FALSE;
  return ::DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace

bool DeletePath(const std::wstring& path, bool delay) {
  if (::DeleteFileW(path.c_str())) return true;
  if (RemoveAsItIs(path)) return true;
  if (::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL) && RemoveAsItIs(path)) return true;
  if (delay) ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return false;
}

bool DeleteTree(const std::wstring& folder, bool delay) {
  if (folder.empty() || folder.size() >= MAX_PATH) return false;
  DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link given as the tree itself: removing the link is all that may happen.
    DeletePath(folder, delay);
    return true;
  }
  WIN32_FIND_DATAW found{};
  base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (find) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = folder + L"\\" + name;
      const bool is_dir = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      const bool is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (is_dir && !is_link) {
        DeleteTree(child, delay);
      } else {
        DeletePath(child, delay);
      }
    } while (::FindNextFileW(find.get(), &found));
  }
  DeletePath(folder, delay);
  return true;
}

}  // namespace script
