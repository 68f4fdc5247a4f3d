#include "engine/temp_name.h"

#include <windows.h>

namespace engine {

std::wstring MakeTempName(const std::wstring& folder) {
  wchar_t name[MAX_PATH] = {};
  if (::GetTempFileNameW(folder.c_str(), L"Tovren", 0, name) == 0) return {};
  ::DeleteFileW(name);
  return name;
}

}  // namespace engine
