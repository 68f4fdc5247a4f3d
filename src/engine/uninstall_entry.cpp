#include "engine/uninstall_entry.h"

#include <windows.h>

#include "base/files.h"
#include "base/registry.h"
#include "system/platform.h"

namespace engine {
namespace {

// The list of installed programs takes the text by its length; no terminating zero.
void PutText(base::RegKey& key, const wchar_t* name, const std::wstring& value) {
  key.WriteValue(name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

}  // namespace

const wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovrenBrightwall";

bool WriteUninstallEntry(const UninstallEntry& entry) {
  // Programs and Features of 64-bit Windows lists the native view's entries first; the
  // product's entry belongs there.
  const base::RegView view =
      system_info::IsWow64Process() ? base::RegView::k64 : base::RegView::kDefault;
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WRITE, view) != ERROR_SUCCESS) return false;

  PutText(key, L"Edition", L"Professional");
  PutText(key, L"DisplayIcon", entry.install_dir + L"\\NvSafeMain.exe");
  PutText(key, L"UninstallString", L"\"" + base::JoinPath(entry.install_dir, L"Uninstall.exe") + L"\"");
  PutText(key, L"DisplayName", entry.title);
  PutText(key, L"InstallLocation", entry.install_dir);
  PutText(key, L"Publisher", entry.publisher);
  if (!entry.display_version.empty()) PutText(key, L"DisplayVersion", entry.display_version);
  key.WriteDword(L"EstimatedSize", 102400);
  return true;
}

}  // namespace engine
