// The module from which the payload's many plug-in modules are stamped: each copy gets its
// own name and version in its version resource, and its own data after the image.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall GetPluginInfo(DWORD* version) {
  if (!version) return 0;
  *version = 1;
  return 1;
}
