// Stand-in for the suite's utility library: entry 3 of its function table opens a file or
// link through the shell.
#include <windows.h>
#include <shellapi.h>

namespace {

constexpr DWORD kTableSize = 256;
constexpr DWORD kShellOpen = 3;

BOOL WINAPI ShellOpen(HWND window, const wchar_t* verb, const wchar_t* file,
                      const wchar_t* parameters, const wchar_t* folder, int show) {
  if (!file) return FALSE;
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
