#include "engine/watchdog_start.h"

#include <windows.h>

#include <string>

#include "base/files.h"
#include "base/registry.h"
#include "base/scoped_handle.h"
#include "integrity/trusted_launch.h"

namespace engine {
namespace {

constexpr wchar_t kProductAppPaths[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Tovrensafe.exe";

// The App Paths folder: a REG_SZ of at most MAX_PATH characters, or empty.
std::wstring RegisteredProductFolder() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kProductAppPaths, KEY_QUERY_VALUE) != ERROR_SUCCESS) return {};
  base::RegValue folder;
  if (key.ReadValue(L"Path", &folder, MAX_PATH * sizeof(wchar_t)) != ERROR_SUCCESS ||
      folder.type != REG_SZ)
    return {};
  return folder.text();
}

}  // namespace

bool StartWatchdog() {
  const std::wstring folder = RegisteredProductFolder();
  if (folder.empty()) return false;
  const std::wstring watchdog = base::JoinPath(folder, L"safemon\\NvWatchdog.exe");
  if (!base::IsFile(watchdog)) return false;
  // The quotes keep a folder with blanks in one piece, and the string is not const because process
  // creation may write into the command line.
  std::wstring command = L"\"" + watchdog + L"\" /install";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // The trust check comes first: nothing from the folder runs unchecked.
  if (!integrity::CreateProcessTrusted(watchdog.c_str(), &command[0], nullptr, nullptr, FALSE,
                                       CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup,
                                       &started))
    return false;
  // Closing these handles does not end the watchdog.
  base::UniqueKernelHandle thread(started.hThread);
  base::UniqueKernelHandle process(started.hProcess);
  return true;
}

}  // namespace engine
