// Component set-up exports leave a trace of each call, so that whoever set the product up
// can tell which steps ran: HKLM\SOFTWARE\TovrenBrightwall\Components\<module>, value
// <export> = the call's argument. When BW_COMPONENT_RECORD names a file (only a test asks
// for it), each call also appends the line "<module> <export> <argument>" to it, so that
// the order of the calls can be read as well.
#pragma once

#include <windows.h>

#include <cstdio>

#include "base/scoped_handle.h"

namespace product {

inline void AppendCallLine(const wchar_t* module, const wchar_t* export_name, DWORD argument) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"BW_COMPONENT_RECORD", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  base::UniqueFileHandle file(::CreateFileW(path, FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  char line[256];
  const int size = std::snprintf(line, sizeof(line), "%ls %ls %lu\n", module, export_name,
                                 static_cast<unsigned long>(argument));
  if (size <= 0 || size >= static_cast<int>(sizeof(line))) return;
  DWORD written = 0;
  ::WriteFile(file.get(), line, static_cast<DWORD>(size), &written, nullptr);
}

inline void RecordCall(const wchar_t* module, const wchar_t* export_name, DWORD argument) {
  AppendCallLine(module, export_name, argument);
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
