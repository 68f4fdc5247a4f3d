// What a test tells a stand-in program, and what the program leaves for the test to
// read: values under HKLM\SOFTWARE\TovrenBrightwall\StandIn\<program>.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_handle.h"

namespace product {

inline std::wstring StandInKey(const wchar_t* program) {
  return std::wstring(L"SOFTWARE\\TovrenBrightwall\\StandIn\\") + program;
}

// A REG_DWORD the test planted; 0 when absent.
inline DWORD StandInSetting(const wchar_t* program, const wchar_t* name) {
  base::UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, StandInKey(program).c_str(), 0, KEY_QUERY_VALUE,
                      key.put()) != ERROR_SUCCESS)
    return 0;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return 0;
  return value;
}

// Adds one to the REG_DWORD counter `name`.
inline void CountStandInEvent(const wchar_t* program, const wchar_t* name) {
  base::UniqueRegKey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, StandInKey(program).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return;
  const DWORD count = StandInSetting(program, name) + 1;
  ::RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                   sizeof(count));
}

// Sets the REG_SZ `name` to `text`.
inline void RecordStandInText(const wchar_t* program, const wchar_t* name,
                              const std::wstring& text) {
  base::UniqueRegKey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, StandInKey(program).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace product
