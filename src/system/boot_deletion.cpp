#include "system/boot_deletion.h"

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cwctype>
#include <mutex>
#include <optional>
#include <vector>

#include "base/registry.h"
#include "base/strings.h"

namespace system_info {
namespace {

struct TrustedFolders {
  std::mutex lock;
  std::vector<std::wstring> protected_folders;  // lower case, no trailing separator
};

TrustedFolders& Registered() {
  static TrustedFolders folders;
  return folders;
}

std::wstring Normalised(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return base::ToLower(path);
}

bool HasDotComponent(const std::wstring& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring part = path.substr(start, end - start);
    if (part == L"." || part == L"..") return true;
    start = end + 1;
  }
  return false;
}

bool IsBelow(const std::wstring& path, const std::wstring& folder) {
  if (folder.size() < 3 || path.size() <= folder.size()) return false;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  return folder.back() == L'\\' || path[folder.size()] == L'\\';
}

// Only administrators may change these on every Windows this installer supports.
std::vector<std::wstring> SystemFolders() {
  std::vector<std::wstring> folders;
  for (int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_PROGRAM_FILES_COMMON,
                 CSIDL_PROGRAM_FILES_COMMONX86}) {
    wchar_t buffer[MAX_PATH] = {};
    if (::SHGetSpecialFolderPathW(nullptr, buffer, id, FALSE) && buffer[0])
      folders.push_back(Normalised(buffer));
  }
  // A 32-bit process on 64-bit Windows is told the x86 folder for both; the 64-bit one
  // comes from the environment.
  wchar_t native[MAX_PATH] = {};
  DWORD n = ::GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
  if (n > 0 && n < MAX_PATH) folders.push_back(Normalised(native));
  return folders;
}

}  // namespace

void TrustFolderForBootDeletion(const std::wstring& folder) {
  const std::wstring normalised = Normalised(folder);
  if (normalised.size() < 3 || HasDotComponent(normalised)) return;
  TrustedFolders& registered = Registered();
  std::lock_guard<std::mutex> hold(registered.lock);
  registered.protected_folders.push_back(normalised);
}

namespace {

bool MayDeleteAtBootBelow(const std::wstring& path, const std::vector<std::wstring>& system_folders) {
  if (path.empty() || path.size() >= MAX_PATH) return false;
  const std::wstring normalised = Normalised(path);
  if (HasDotComponent(normalised)) return false;
  {
    TrustedFolders& registered = Registered();
    std::lock_guard<std::mutex> hold(registered.lock);
    for (const std::wstring& folder : registered.protected_folders)
      if (normalised == folder || IsBelow(normalised, folder)) return true;
  }
  for (const std::wstring& folder : system_folders)
    if (IsBelow(normalised, folder)) return true;
  return false;
}

std::atomic<int> list_writes{0};

bool ScheduleOne(const std::wstring& path) {
  ++list_writes;
  return ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

// The system's name of a drive path ("\??\C:\..."), as the list holds it; other forms
// (shares, device paths) are left to the system's own call.
std::optional<std::wstring> ListName(const std::wstring& path) {
  if (path.size() < 3 || !std::iswalpha(path[0]) || path[1] != L':' ||
      (path[2] != L'\\' && path[2] != L'/'))
    return std::nullopt;
  std::wstring name = L"\\??\\" + path;
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  return name;
}

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingOperations[] = L"PendingFileRenameOperations";

// The list is pairs of strings (what, and where to: empty for a deletion) and one final
// empty string. The pairs already there are kept as they are, the new ones follow.
bool AppendDeletions(const std::vector<std::wstring>& names) {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSessionManager, KEY_QUERY_VALUE | KEY_SET_VALUE,
                base::RegView::kDefault) != ERROR_SUCCESS)
    return false;
  std::vector<wchar_t> list;
  base::RegValue value;
  const LSTATUS read = key.ReadValue(kPendingOperations, &value);
  if (read == ERROR_SUCCESS && !value.data.empty()) {
    // A value of another type is not the system's list; the system's own call refuses it too.
    if (value.type != REG_MULTI_SZ) return false;
    const auto* old = reinterpret_cast<const wchar_t*>(value.data.data());
    const size_t length = value.data.size() / sizeof(wchar_t);
    size_t at = 0;
    while (at < length && old[at] != L'\0') {
      // A source, then its target (perhaps empty), each with its terminating zero.
      for (int part = 0; part < 2; ++part) {
        while (at < length && old[at] != L'\0') list.push_back(old[at++]);
        list.push_back(L'\0');
        ++at;
      }
    }
  } else if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) {
    return false;
  }
  for (const std::wstring& name : names) {
    list.insert(list.end(), name.begin(), name.end());
    list.push_back(L'\0');
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  ++list_writes;
  return key.WriteValue(kPendingOperations, REG_MULTI_SZ, list.data(),
                        static_cast<DWORD>(list.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

bool MayDeleteAtBoot(const std::wstring& path) {
  return MayDeleteAtBootBelow(path, SystemFolders());
}

bool ScheduleBootDeletion(const std::wstring& path) {
  if (!MayDeleteAtBoot(path)) return false;
  return ScheduleOne(path);
}

bool BootDeletionBatch::Add(const std::wstring& path) {
  if (!system_folders_read_) {
    system_folders_ = SystemFolders();
    system_folders_read_ = true;
  }
  if (!MayDeleteAtBootBelow(path, system_folders_)) return false;
  if (std::optional<std::wstring> name = ListName(path)) {
    entries_.push_back(*name);
    return true;
  }
  // Left to the system's call: what was gathered goes first, so that the order holds.
  Commit();
  return ScheduleOne(path);
}

bool BootDeletionBatch::Commit() {
  if (entries_.empty()) return true;
  std::vector<std::wstring> names;
  names.swap(entries_);
  return AppendDeletions(names);
}

int BootDeletionListWritesForTest() { return list_writes.load(); }

void ForgetTrustedFoldersForTest() {
  TrustedFolders& registered = Registered();
  std::lock_guard<std::mutex> hold(registered.lock);
  registered.protected_folders.clear();
}

}  // namespace system_info
