// The anti-virus filter driver's module. Install(flags) prepares the driver's service entry
// (demand start); the driver file itself comes with the driver sets.
#include "common/call_record.h"

extern "C" __declspec(dllexport) int __stdcall Install(DWORD flags) {
  product::RecordCall(L"TovrenAvFlt", L"Install", flags);
  base::UniqueRegKey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\TovrenAvFlt", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return 0;
  const DWORD type = SERVICE_FILE_SYSTEM_DRIVER, start = SERVICE_DEMAND_START;
  static const wchar_t kImage[] = L"system32\\drivers\\TovrenAvFlt.sys";
  ::RegSetValueExW(key.get(), L"ImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(kImage),
                   sizeof(kImage));
  ::RegSetValueExW(key.get(), L"Type", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof(type));
  ::RegSetValueExW(key.get(), L"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&start),
                   sizeof(start));
  return 1;
}
