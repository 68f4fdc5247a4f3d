#include "data/product_folder.h"

#include <windows.h>

#include "base/registry.h"

namespace data {

const wchar_t kMainAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NvSafeMain.exe";

std::wstring InstalledProductFolder() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kMainAppPathsKey, KEY_QUERY_VALUE, base::RegView::k32) != ERROR_SUCCESS)
    return {};
  return key.ReadString(L"Path").value_or(std::wstring());
}

}  // namespace data
