// Interfaces that the suite's libraries hand out to the programs that load them.
#pragma once

#include <windows.h>
#include <unknwn.h>

// The signature object of Tovrenbase.dll, created by its CreateObject export.
// {6066F80A-4B6D-4D49-B5DC-DB9D1DD07253}
inline constexpr GUID kIidTovrenSignature = {
    0x6066f80a, 0x4b6d, 0x4d49, {0xb5, 0xdc, 0xdb, 0x9d, 0x1d, 0xd0, 0x72, 0x53}};

// Signer details of the file that a signature object has open.
struct ITovrenSigner : IUnknown {
  // Text property by number (3: the signer's name) into `buffer` of `count` characters.
  virtual HRESULT STDMETHODCALLTYPE GetText(DWORD id, wchar_t* buffer, DWORD count) = 0;
};

struct ITovrenSignature : IUnknown {
  // Opens `path` for checking; flags 1 also prepares the signer details.
  virtual HRESULT STDMETHODCALLTYPE Open(const wchar_t* path, DWORD flags) = 0;
  // *is_signed = 1 when the open file carries a signature.
  virtual HRESULT STDMETHODCALLTYPE IsSigned(DWORD* is_signed) = 0;
  // A 32-bit status property by number (1, 3, 4, 5 are defined).
  virtual HRESULT STDMETHODCALLTYPE GetStatus(DWORD id, DWORD* value) = 0;
  // The signer of the open file; the caller releases it.
  virtual HRESULT STDMETHODCALLTYPE GetSigner(ITovrenSigner** signer) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

// The language object of i18n.dll, created by its CreateI18N export.
// {B1D5E7C2-3F04-4A8E-9C61-2E7A5D0F1B93}
inline constexpr GUID kIidTovrenI18N = {
    0xb1d5e7c2, 0x3f04, 0x4a8e, {0x9c, 0x61, 0x2e, 0x7a, 0x5d, 0x0f, 0x1b, 0x93}};

struct ITovrenI18N : IUnknown {
  // The product folder whose config.ini and i18n folder the object reads.
  virtual HRESULT STDMETHODCALLTYPE SetProductFolder(const wchar_t* folder) = 0;
  // [UI] language of config.ini, "en" when none.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentLanguage(wchar_t* buffer, DWORD count) = 0;
  // i18n\<language> when it holds UrlSettings.dll.locale, else i18n\default (no trailing
  // backslash).
  virtual HRESULT STDMETHODCALLTYPE GetResourceFolder(wchar_t* buffer, DWORD count) = 0;
};

using CreateI18NFn = HRESULT(WINAPI*)(ITovrenI18N** object);
using CreateObjectFn = HRESULT(WINAPI*)(const GUID* iid, void** object);
