/*
 * Walks the machine's RunOnce values until one matches by both name and data; a key that cannot be
 * opened counts as no match.
 */
#include "ui/screens/uninstall_restart.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/registry.h"

namespace ui {

bool PendingUninstallNeedsRestart() {
  base::RegKey run_once;
  if (!run_once.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                     KEY_QUERY_VALUE))
    return false;
  for (DWORD index = 0;; ++index) {
    wchar_t name[16384];
    // Reset on each pass, since the call replaces the buffer size with the name's length. Running
    // out of values, like any other error, ends the search with false.
    DWORD name_length = ARRAYSIZE(name);
    if (::RegEnumValueW(run_once.get(), index, name, &name_length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS)
      return false;
    if (std::wstring(name, name_length).find(L"Tovrensafeuninst") == std::wstring::npos) continue;
    const auto data = run_once.ReadString(std::wstring(name, name_length));
    if (data && data->find(L"removeTovren.bat") != std::wstring::npos) return true;
  }
}

}  // namespace ui
