// Stand-in for the suite's utility library: entry 3 of its function table opens a file or
// link through the shell. When BW_SHELL_OPEN_RECORD names a file (only a test asks for
// it), each call appends the line "<verb> <file> <show>" (UTF-8) to it instead of opening,
// so that a test sees what would have been opened and no browser starts.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/scoped_handle.h"

namespace {

constexpr DWORD kTableSize = 256;
constexpr DWORD kShellOpen = 3;

std::string Utf8(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                         nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
  out.pop_back();
  return out;
}

// True when a record file was asked for (and the call recorded there).
bool RecordInstead(const wchar_t* verb, const wchar_t* file, int show) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"BW_SHELL_OPEN_RECORD", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  base::UniqueFileHandle record(::CreateFileW(path, FILE_APPEND_DATA,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!record) return true;
  const std::string line = Utf8(std::wstring(verb ? verb : L"") + L" " + file + L" " +
                                std::to_wstring(show)) + "\n";
  DWORD written = 0;
  ::WriteFile(record.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return true;
}

BOOL WINAPI ShellOpen(HWND window, const wchar_t* verb, const wchar_t* file,
                      const wchar_t* parameters, const wchar_t* folder, int show) {
  if (!file) return FALSE;
  if (RecordInstead(verb, file, show)) return TRUE;
  HINSTANCE result = ::ShellExecuteW(window, verb, file, parameters, folder, show);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace

// The block is the table size followed by the table; the size may only be lowered.
extern "C" __declspec(dllexport) int __stdcall InitLibs(DWORD* block) {
  if (!block || block[0] <= kShellOpen) return 1;
  if (block[0] > kTableSize) block[0] = kTableSize;
  void** table = reinterpret_cast<void**>(block + 1);
  for (DWORD i = 0; i < block[0]; ++i) table[i] = nullptr;
  table[kShellOpen] = reinterpret_cast<void*>(&ShellOpen);
  return 0;
}
