// Paths next to the running module.
#pragma once

#include <windows.h>

#include <string>

namespace product {

// The folder of `module` (null: the executable), without a trailing backslash.
inline std::wstring ModuleFolder(HMODULE module = nullptr) {
  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring folder(path, length);
  size_t slash = folder.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

inline bool HasArgument(const wchar_t* wanted) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  bool found = false;
  for (int i = 1; args && i < count && !found; ++i) found = ::lstrcmpiW(args[i], wanted) == 0;
  ::LocalFree(args);
  return found;
}

}  // namespace product
