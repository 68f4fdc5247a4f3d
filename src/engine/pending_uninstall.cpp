/*
 * Tells whether an uninstallation is still waiting for a restart, by searching the machine's
 * RunOnce values. A value counts only when its name contains the continuation name and its data
 * contains the batch file's name, both regardless of case.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "base/registry.h"
#include "base/strings.h"
#include "engine/finish_install.h"

namespace engine {
namespace {

constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kContinuationName[] = L"tovrensafeuninst";
constexpr wchar_t kRemovalBatch[] = L"removetovren.bat";

// Only `text` is lowered, so `lower_part` must already be lower case or it never matches.
bool ContainsNoCase(const std::wstring& text, const wchar_t* lower_part) {
  return base::ToLower(text).find(lower_part) != std::wstring::npos;
}

}  // namespace

bool PendingUninstallNeedsRestart(const base::RegKey& run_once) {
  if (!run_once.valid()) return false;
  wchar_t name[16384];
  for (DWORD index = 0;; ++index) {
    // The call replaces the buffer size with the length of the name it found, so the size is set
    // again for each value.
    DWORD length = static_cast<DWORD>(sizeof(name) / sizeof(name[0]));
    const LONG result = ::RegEnumValueW(run_once.get(), index, name, &length, nullptr, nullptr,
                                        nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) return false;
    if (result != ERROR_SUCCESS) continue;
    const std::wstring value_name(name, length);
    if (!ContainsNoCase(value_name, kContinuationName)) continue;
    std::optional<std::wstring> data = run_once.ReadString(value_name);
    // A matching name with other data does not end the search, as a later value may still qualify.
    if (data && ContainsNoCase(*data, kRemovalBatch)) return true;
  }
}

bool PendingUninstallNeedsRestart() {
  base::RegKey run_once;
  // The result can be ignored here: a key that did not open is not valid, and the other overload
  // answers false for it.
  run_once.Open(HKEY_LOCAL_MACHINE, kRunOnce, KEY_QUERY_VALUE);
  return PendingUninstallNeedsRestart(run_once);
}

}  // namespace engine
