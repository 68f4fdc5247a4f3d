#include "system/boot_deletion.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>
#include <vector>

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

bool MayDeleteAtBoot(const std::wstring& path) {
  if (path.empty() || path.size() >= MAX_PATH) return false;
  const std::wstring normalised = Normalised(path);
  if (HasDotComponent(normalised)) return false;
  {
    TrustedFolders& registered = Registered();
    std::lock_guard<std::mutex> hold(registered.lock);
    for (const std::wstring& folder : registered.protected_folders)
      if (normalised == folder || IsBelow(normalised, folder)) return true;
  }
  for (const std::wstring& folder : SystemFolders())
    if (IsBelow(normalised, folder)) return true;
  return false;
}

bool ScheduleBootDeletion(const std::wstring& path) {
  if (!MayDeleteAtBoot(path)) return false;
  return ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

void ForgetTrustedFoldersForTest() {
  TrustedFolders& registered = Registered();
  std::lock_guard<std::mutex> hold(registered.lock);
  registered.protected_folders.clear();
}

}  // namespace system_info
