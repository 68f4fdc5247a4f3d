// Stand-in for the suite's configuration library. The installer only keeps a wrapper for
// it, so its function table stays empty.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall InitLibs(DWORD* block) {
  if (!block) return 1;
  void** table = reinterpret_cast<void**>(block + 1);
  for (DWORD i = 0; i < block[0]; ++i) table[i] = nullptr;
  return 0;
}
