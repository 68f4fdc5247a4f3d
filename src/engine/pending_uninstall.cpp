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
  for (const std::wstring& value_name : run_once.ValueNames()) {
    if (!ContainsNoCase(value_name, kContinuationName)) continue;
    std::optional<std::wstring> data = run_once.ReadString(value_name);
    if (data && ContainsNoCase(*data, kRemovalBatch)) return true;
  }
  return false;
}

bool PendingUninstallNeedsRestart() {
  base::RegKey run_once;
  // The result can be ignored here: a key that did not open is not valid, and the other overload
  // answers false for it.
  run_once.Open(HKEY_LOCAL_MACHINE, kRunOnce, KEY_QUERY_VALUE);
  return PendingUninstallNeedsRestart(run_once);
}

}  // namespace engine
