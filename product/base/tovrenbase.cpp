// Stand-in for the suite's base library: fills the caller's function table with the
// entries the installer calls (10: file trust, 11: Windows version) and creates the
// signature object.
#include <windows.h>

#include "base/maker_signature.h"
#include "base/signature_object.h"

namespace {

constexpr DWORD kTableSize = 256;
constexpr DWORD kCheckFileTrust = 10;
constexpr DWORD kGetWindowsVersion = 11;

// A file that carries the maker's valid signature is trusted (kind 1); anything else is
// not (-1).
BOOL WINAPI CheckFileTrust(const wchar_t* path, int* kind) {
  const bool trusted = product::CheckMakerSignature(path).trusted;
  if (kind) *kind = trusted ? 1 : -1;
  return trusted;
}

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

BOOL WINAPI GetWindowsVersion(OSVERSIONINFOEXW* info, void*) {
  if (!info) return FALSE;
  ZeroMemory(info, sizeof(*info));
  info->dwOSVersionInfoSize = sizeof(*info);
  auto rtl = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  if (rtl && rtl(info) == 0) return TRUE;
  return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info));
}

}  // namespace

// The block is the table size followed by the table; the size may only be lowered.
extern "C" __declspec(dllexport) int __stdcall InitLibs(DWORD* block) {
  if (!block || block[0] <= kGetWindowsVersion) return 1;
  if (block[0] > kTableSize) block[0] = kTableSize;
  void** table = reinterpret_cast<void**>(block + 1);
  for (DWORD i = 0; i < block[0]; ++i) table[i] = nullptr;
  table[kCheckFileTrust] = reinterpret_cast<void*>(&CheckFileTrust);
  table[kGetWindowsVersion] = reinterpret_cast<void*>(&GetWindowsVersion);
  return 0;
}

extern "C" __declspec(dllexport) HRESULT __stdcall CreateObject(const GUID* iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!iid || *iid != kIidTovrenSignature) return E_NOINTERFACE;
  *object = product::NewSignatureObject();
  return S_OK;
}
