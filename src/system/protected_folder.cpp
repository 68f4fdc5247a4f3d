#include "system/protected_folder.h"

#include <sddl.h>
#include <shlobj.h>

#include "base/files.h"
#include "system/boot_deletion.h"
#include "system/current_user.h"

namespace system_info {
namespace {

// Stops at three characters so that a drive root keeps its backslash: "C:\" stays, "C:\Temp\"
// becomes "C:\Temp".
std::wstring WithoutTrailingSeparators(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

}  // namespace

// "P": the parent's entries stop here; "OICI": files and sub-folders take these.
ProtectedFolderSecurity::ProtectedFolderSecurity(const std::wstring& user_sid)
    : SddlSecurity(user_sid.empty() ? std::wstring()
                                    : L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;" +
                                          user_sid + L")") {}

bool RunsAsAdministrator() { return ::IsUserAnAdmin() != FALSE; }

bool CreateRunFolder(const std::wstring& path, bool protect) {
  const std::wstring folder = WithoutTrailingSeparators(path);
  if (folder.empty()) return false;
  if (!protect) {
    ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // The disk decides, not the creation call's result, since a folder that already exists is a
    // success here.
    return base::IsDirectory(folder);
  }
  std::wstring parent = base::FolderOf(folder);
  // A bare "C:" means the current directory of that drive; the backslash makes it the root.
  if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
  if (!parent.empty() && !base::IsDirectory(parent))
    ::SHCreateDirectoryExW(nullptr, parent.c_str(), nullptr);
  ProtectedFolderSecurity security(GetCurrentUserSid());
  // Without a descriptor no folder is made, rather than one with inherited rights.
  if (!security.attributes()) return false;
  // Fails when the name already exists, and applies the descriptor in the same step as the
  // creation.
  if (!::CreateDirectoryW(folder.c_str(), security.attributes())) return false;
  // What is left in it at the end may wait for the next boot.
  TrustFolderForBootDeletion(folder);
  return true;
}

base::UniqueFileHandle HoldRunFolder(const std::wstring& path) {
  // Listing is an access that the sharing rules count; reading attributes alone is not.
  return base::UniqueFileHandle(::CreateFileW(
      WithoutTrailingSeparators(path).c_str(), FILE_LIST_DIRECTORY,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool RunFolderFree(const std::wstring& path) {
  // Asking for delete access fails while a holder refuses to share it.
  base::UniqueFileHandle probe(::CreateFileW(
      WithoutTrailingSeparators(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return probe.valid();
}

}  // namespace system_info
