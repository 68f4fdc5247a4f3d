// The software manager's service module, run inside the product's kernel service host.
#include <windows.h>

extern "C" __declspec(dllexport) void __stdcall ServiceMain(DWORD, wchar_t**) {}
