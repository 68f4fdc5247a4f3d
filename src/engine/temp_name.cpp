#include "engine/temp_name.h"

#include <windows.h>

namespace engine {
namespace {

// The system uses the first three characters of the prefix.
std::wstring ReserveAndRelease(const std::wstring& folder, const wchar_t* prefix) {
  wchar_t name[MAX_PATH] = {};
  if (::GetTempFileNameW(folder.c_str(), prefix, 0, name) == 0) return {};
  ::DeleteFileW(name);
  return name;
}

}  // namespace

std::wstring MakeTempName(const std::wstring& folder) { return ReserveAndRelease(folder, L"Tovren"); }

std::wstring MakeStagingName(const std::wstring& folder) { return ReserveAndRelease(folder, L"Tvn"); }

}  // namespace engine
