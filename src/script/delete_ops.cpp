#include "script/delete_ops.h"

#include <windows.h>

#include "base/scoped_handle.h"
#include "system/boot_deletion.h"

namespace script {
namespace {

// Opens the entry `path` names itself: a link or junction is opened, never what it points
// to. Delete sharing is refused, so while the handle lives nobody renames the entry or
// puts a link in its place.
base::UniqueFileHandle OpenAsItIs(const std::wstring& path) {
  return base::UniqueFileHandle(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// A folder to walk into: a directory that is no reparse point, as the open handle sees it.
bool IsRealFolder(HANDLE entry) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(entry, &info)) return false;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Marks the entry open as `entry` for deletion through that handle (every Windows has this
// call; the by-handle call of kernel32 exists only from Vista on).
bool MarkForDeletion(HANDLE entry) {
  struct IoStatus {
    LONG_PTR status;
    ULONG_PTR information;
  };
  using SetInformationFn = LONG(NTAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  constexpr int kFileDispositionInformation = 13;
  auto set_information = reinterpret_cast<SetInformationFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
  if (!set_information) return false;
  IoStatus io{};
  BOOLEAN delete_file = TRUE;
  return set_information(entry, &io, &delete_file, sizeof(delete_file),
                         kFileDispositionInformation) >= 0;
}

base::UniqueFileHandle OpenForDeletion(const std::wstring& path) {
  return base::UniqueFileHandle(::CreateFileW(
      path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Removes a link or junction itself, through a handle that shows it is the link: a system
// that opens what the link points to instead (Wine follows links on open, and its deletions
// by name then remove the target) gets nothing deleted, and the link stays.
bool RemoveLink(const std::wstring& path) {
  base::UniqueFileHandle link = OpenForDeletion(path);
  if (!link) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(link.get(), &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return MarkForDeletion(link.get());
}

bool RemoveAsItIs(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return ::RemoveDirectoryW(path.c_str()) != FALSE;
  return ::DeleteFileW(path.c_str()) != FALSE;
}

bool DeleteNow(const std::wstring& path) {
  if (::DeleteFileW(path.c_str())) return true;
  if (RemoveAsItIs(path)) return true;
  return ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL) && RemoveAsItIs(path);
}

// A survivor waits in `later` (when given) for the next boot, in the order of the walk.
bool DeleteOrGather(const std::wstring& path, system_info::BootDeletionBatch* later) {
  if (DeleteNow(path)) return true;
  if (later) later->Add(path);
  return false;
}

// `listed` are the attributes the folder listing gave for the entry (the listing shows a
// link as a link, where an opened handle may already see what it points to): a folder is
// entered only when both the listing and the handle say it is a folder and no link.
void DeleteEntry(const std::wstring& path, DWORD listed, system_info::BootDeletionBatch* later) {
  const bool listed_folder = listed != INVALID_FILE_ATTRIBUTES &&
                             (listed & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(listed & FILE_ATTRIBUTE_REPARSE_POINT);
  base::UniqueFileHandle entry;
  if (listed_folder) entry = HoldRealFolder(path);
  if (listed != INVALID_FILE_ATTRIBUTES && (listed & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // Never by name, never at the next boot: both could reach what it points to.
    RemoveLink(path);
    return;
  }
  if (!entry) {
    DeleteOrGather(path, later);
    return;
  }
  // Held while its entries go: the folder cannot be swapped for a link meanwhile.
  WIN32_FIND_DATAW found{};
  base::UniqueFindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &found));
  if (find) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      // Each entry is judged again by its own handle, not only by what the listing said.
      DeleteEntry(path + L"\\" + name, found.dwFileAttributes, later);
    } while (::FindNextFileW(find.get(), &found));
  }
  find.reset();
  entry.reset();
  DeleteOrGather(path, later);
}

}  // namespace

base::UniqueFileHandle HoldRealFolder(const std::wstring& path) {
  base::UniqueFileHandle folder = OpenAsItIs(path);
  if (!folder || !IsRealFolder(folder.get())) return {};
  return folder;
}

bool DeleteFileAsItIs(const std::wstring& path) {
  base::UniqueFileHandle file = OpenForDeletion(path);
  if (!file) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  return MarkForDeletion(file.get());
}

bool DeletePath(const std::wstring& path, bool delay) {
  if (DeleteNow(path)) return true;
  if (delay) system_info::ScheduleBootDeletion(path);
  return false;
}

bool DeleteTree(const std::wstring& folder, bool delay) {
  if (folder.empty() || folder.size() >= MAX_PATH) return false;
  std::wstring root = folder;
  while (root.size() > 3 && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
  // The survivors of the whole tree are added to the system's list at once, after the walk.
  system_info::BootDeletionBatch later;
  DeleteEntry(root, ::GetFileAttributesW(root.c_str()), delay ? &later : nullptr);
  later.Commit();
  return true;
}

}  // namespace script
