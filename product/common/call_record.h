// Component set-up exports leave a trace of each call, so that whoever set the product up
// can tell which steps ran: HKLM\SOFTWARE\TovrenBrightwall\Components\<module>, value
// <export> = the call's argument.
#pragma once

#include <windows.h>

#include "base/scoped_handle.h"

namespace product {

inline void RecordCall(const wchar_t* module, const wchar_t* export_name, DWORD argument) {
  wchar_t key_name[128] = L"SOFTWARE\\TovrenBrightwall\\Components\\";
  ::lstrcatW(key_name, module);
  base::UniqueRegKey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_name, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key.get(), export_name, 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&argument), sizeof(argument));
}

}  // namespace product
