#include "engine/move_into_place.h"

#include <aclapi.h>
#include <shlobj.h>
#include <winternl.h>

#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/run_log.h"
#include "base/system_features.h"

namespace engine {
namespace {

// The rename request of NtSetInformationFile (information class 10), as the system
// lays it out: the name follows the fixed part.
struct RenameRequest {
  BOOLEAN replace_if_exists;
  HANDLE root_directory;
  ULONG name_bytes;
  WCHAR name[1];
};
constexpr int kFileRenameInformation = 10;

using NtSetInformationFileFn = NTSTATUS(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, int);

bool IsDrivePath(const std::wstring& path) {
  return path.size() > 3 && path[1] == L':' && path[2] == L'\\';
}

// Renames the open file; an existing file of that name is never replaced.
bool RenameOpenFile(HANDLE file, const std::wstring& path) {
  static const auto set_information =
      base::FindSystemFunction<NtSetInformationFileFn>(L"ntdll.dll", "NtSetInformationFile");
  if (!set_information || !IsDrivePath(path)) return false;
  const std::wstring nt_path = L"\\??\\" + path;
  const ULONG name_bytes = static_cast<ULONG>(nt_path.size() * sizeof(wchar_t));
  std::vector<unsigned char> buffer(sizeof(RenameRequest) + name_bytes);
  auto* request = reinterpret_cast<RenameRequest*>(buffer.data());
  request->replace_if_exists = FALSE;
  request->root_directory = nullptr;
  request->name_bytes = name_bytes;
  std::memcpy(request->name, nt_path.data(), name_bytes);
  IO_STATUS_BLOCK status{};
  return set_information(file, &status, request, static_cast<ULONG>(buffer.size()),
                         kFileRenameInformation) >= 0;
}

// A moved file keeps the entries its old folder gave it. An empty list of its own,
// unprotected, leaves it with just what its new folder passes on. ERROR_SUCCESS, or why not.
DWORD TakeFolderSecurity(const std::wstring& path) {
  ACL empty{};
  if (!::InitializeAcl(&empty, sizeof(empty), ACL_REVISION)) return ::GetLastError();
  return ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, &empty, nullptr);
}

}  // namespace

bool MoveHeldFileIntoPlace(HANDLE held, const std::wstring& source, const std::wstring& target) {
  if (!held || !IsDrivePath(source) || !IsDrivePath(target)) return false;
  ::SHCreateDirectoryExW(nullptr, base::FolderOf(target).c_str(), nullptr);
  if (!RenameOpenFile(held, target)) return false;
  const DWORD security = TakeFolderSecurity(target);
  if (security == ERROR_SUCCESS) return true;
  if (RenameOpenFile(held, source)) return false;
  // Neither way worked: the file stays in place with the work folder's entries, which
  // let only administrators and the system change it.
  base::LogFailure(L"moved file kept the work folder's security: " + target, security);
  return true;
}

}  // namespace engine
