#include "report/product_info.h"

#include <windows.h>

#include "base/files.h"
#include "base/registry.h"
#include "base/strings.h"
#include "data/product_folder.h"
#include "integrity/public_dll_helper.h"
#include "system/file_version.h"
#include "system/machine_id.h"
#include "system/platform.h"

namespace report {
namespace {

// The App Paths value is read into a buffer of this many bytes; a longer one reads as none.
constexpr DWORD kProductFolderBytes = 519;
constexpr DWORD kMachineIdChars = 100;
constexpr DWORD kConfigValueChars = 1000;

std::wstring ReadProductFolder() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, data::kMainAppPathsKey, KEY_QUERY_VALUE, base::RegView::k32) != ERROR_SUCCESS)
    return {};
  return key.ReadString(L"Path", kProductFolderBytes).value_or(std::wstring());
}

std::wstring ReadConfigValue(const std::wstring& config, const wchar_t* key,
                             const wchar_t* fallback) {
  wchar_t value[kConfigValueChars] = {};
  ::GetPrivateProfileStringW(L"UI", key, fallback, value, kConfigValueChars, config.c_str());
  // The fallback stands in only for a missing key or file; a key present with nothing after it
  // reads as empty. Longer values are cut to 999 characters.
  return value;
}

std::wstring CurrentOsValue() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!integrity::BaseLibrary().GetWindowsVersion(&version)) {
    // The failed call may have left part of its answer behind, so the structure is reset, and its
    // size set again, before the second source is asked.
    version = OSVERSIONINFOEXW{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!system_info::ReadVersionEx(&version)) return {};
  }
  return OsValue(version.dwMajorVersion, version.dwMinorVersion, system_info::IsWow64Process());
}

}  // namespace

std::wstring OsValue(DWORD major, DWORD minor, bool wow64) {
  return base::Format(L"%lu.%lu-%ls", static_cast<unsigned long>(major),
                      static_cast<unsigned long>(minor), wow64 ? L"x64" : L"x86");
}

void ProductInfo::Take() {
  product_folder = ReadProductFolder();
  mid.clear();
  ver.clear();
  lan.clear();
  ch.clear();
  os.clear();

  wchar_t machine_id[kMachineIdChars] = {};
  if (system_info::GetMachineId(machine_id, kMachineIdChars)) mid = machine_id;

  if (!product_folder.empty()) {
    const std::wstring version_module = base::JoinPath(product_folder, L"NvVer.dll");
    ver = system_info::FormatFileVersion(version_module);
    edition = system_info::GetProductEdition(version_module);
    const std::wstring config = base::JoinPath(product_folder, L"config.ini");
    // Without config.ini the language stays empty; "en" is used only when the file exists but does
    // not set one.
    if (base::IsFile(config)) {
      lan = ReadConfigValue(config, L"language", L"en");
      ch = ReadConfigValue(config, L"channel", L"");
    }
    integrity::BaseLibrary().EnsureLoadedFromProductFolder(product_folder);
  }
  // Comes after the product folder's base library has had its chance to load, since CurrentOsValue
  // asks that library first.
  os = CurrentOsValue();
  urls.Load(product_folder);
}

ProductInfo& Product() {
  static ProductInfo* info = new ProductInfo();
  return *info;
}

}  // namespace report
