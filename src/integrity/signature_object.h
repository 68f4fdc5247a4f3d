// The signature object that the suite's base library hands out through its CreateObject
// export. The installer relies on these calls only; how the object decides is the library's.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace integrity {

// {6066F80A-4B6D-4D49-B5DC-DB9D1DD07253}
inline constexpr GUID kIidSignatureObject = {
    0x6066f80a, 0x4b6d, 0x4d49, {0xb5, 0xdc, 0xdb, 0x9d, 0x1d, 0xd0, 0x72, 0x53}};

// Signer details of the file that a signature object has open.
struct ISignerInfo : IUnknown {
  // Text property by number (3: the signer's name) into `buffer` of `count` characters.
  virtual HRESULT STDMETHODCALLTYPE GetText(DWORD id, wchar_t* buffer, DWORD count) = 0;
};

struct ISignatureObject : IUnknown {
  // Opens `path` for checking; flag 1 also prepares the signer details.
  virtual HRESULT STDMETHODCALLTYPE Open(const wchar_t* path, DWORD flags) = 0;
  // *is_signed = 1 when the open file carries a signature.
  virtual HRESULT STDMETHODCALLTYPE IsSigned(DWORD* is_signed) = 0;
  // A 32-bit status property by number.
  virtual HRESULT STDMETHODCALLTYPE GetStatus(DWORD id, DWORD* value) = 0;
  // The signer of the open file; the caller releases it.
  virtual HRESULT STDMETHODCALLTYPE GetSigner(ISignerInfo** signer) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

using CreateObjectFn = HRESULT(WINAPI*)(const GUID* iid, void** object);

}  // namespace integrity
