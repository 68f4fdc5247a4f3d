#include "system/component_registry.h"

#include <windows.h>

#include "base/registry.h"
#include "system/component_path.h"

namespace system_info {

bool MakeFilterDriverServiceStartable() {
  base::RegKey service;
  if (service.Open(HKEY_LOCAL_MACHINE, kFilterDriverServiceKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
    return false;
  if (service.WriteDword(L"Start", SERVICE_DEMAND_START) != ERROR_SUCCESS) return false;
  if (service.DeleteValue(L"DeleteFlag") == ERROR_SUCCESS) return true;
  // A flag that stays must at least no longer ask for the deletion.
  if (!service.HasValue(L"DeleteFlag")) return false;
  return service.WriteDword(L"DeleteFlag", 0) == ERROR_SUCCESS;
}

bool SetSoftwareManagerPath(const std::wstring& install_dir) {
  const std::wstring path =
      JoinComponentPath(install_dir, kSoftwareManagerModule).value_or(std::wstring());
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kSoftwareManagerKey, KEY_SET_VALUE) == ERROR_SUCCESS)
    key.WriteString(L"ImagePath", path);
  return true;
}

void EnsureSandboxDefaults() {
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kSandboxKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS) return;
  static const struct {
    const wchar_t* name;
    DWORD value;
  } kDefaults[] = {{L"SB_State", 1}, {L"SB_Entry_Known", 0}, {L"SB_RightMenu", 1}};
  for (const auto& value : kDefaults) {
    if (!key.ReadDword(value.name)) key.WriteDword(value.name, value.value);
  }
}

bool SetupBrowserMonitorPlugin() {
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kBrowserMonitorKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS)
    return false;
  bool result = true;
  base::RegValue image;
  const bool image_ok = key.ReadValue(L"ImagePath", &image) == ERROR_SUCCESS &&
                        image.type == REG_SZ && !image.text().empty();
  if (!image_ok && key.WriteString(L"ImagePath", kBrowserMonitorImage) != ERROR_SUCCESS) result = false;
  if (key.ReadDword(L"StartType") != 1u && key.WriteDword(L"StartType", 1) != ERROR_SUCCESS) return false;
  return result;
}

}  // namespace system_info
