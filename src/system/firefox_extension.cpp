#include "system/firefox_extension.h"

#include <windows.h>

#include "base/registry.h"

namespace system_info {

bool RegisterFirefoxExtension(const std::wstring& install_dir) {
  base::RegKey app_path;
  if (app_path.Open(HKEY_LOCAL_MACHINE, kFirefoxAppPathKey, KEY_QUERY_VALUE) != ERROR_SUCCESS ||
      app_path.ReadString(L"").value_or(std::wstring()).empty())
    return false;
  if (install_dir.empty() || install_dir.size() > 234) return false;

  std::wstring folder = install_dir;
  if (folder.back() != L'\\') folder += L'\\';
  folder += kFirefoxExtensionFolder;
  base::RegKey extensions;
  if (extensions.Create(HKEY_LOCAL_MACHINE, kFirefoxExtensionsKey, KEY_SET_VALUE) != ERROR_SUCCESS ||
      extensions.WriteString(kFirefoxExtensionId, folder) != ERROR_SUCCESS)
    return false;

  base::RegKey state;
  if (state.Create(HKEY_LOCAL_MACHINE, kFirefoxStateKey, KEY_SET_VALUE) == ERROR_SUCCESS) {
    state.WriteDword(L"nptswp_status", 1);
    state.WriteDword(L"nptswp_countdown", 2);
  }
  return true;
}

// The folder is only composed, not looked for, so a returned path does not prove that it exists.
std::wstring FirefoxProfileExtensionFolder() {
  wchar_t app_data[MAX_PATH] = {};
  const DWORD length = ::ExpandEnvironmentStringsW(L"%appdata%", app_data, MAX_PATH);
  // The returned length counts the terminator, hence the minus one; a length above MAX_PATH means
  // the text did not fit, and it is taken as empty.
  const std::wstring firefox =
      std::wstring(app_data, length > 0 && length <= MAX_PATH ? length - 1 : 0) +
      L"\\Mozilla\\Firefox";
  wchar_t profile[MAX_PATH] = {};
  ::GetPrivateProfileStringW(L"Profile0", L"Path", L"", profile, MAX_PATH,
                             (firefox + L"\\profiles.ini").c_str());
  return firefox + L"\\" + profile + L"\\extensions\\" + kFirefoxExtensionId;
}

}  // namespace system_info
