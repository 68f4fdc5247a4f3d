// Interfaces that the suite's libraries hand out to the programs that load them.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "integrity/signature_object.h"

// The signature object of Tovrenbase.dll, created by its CreateObject export, as the
// installer declares it.
using ITovrenSignature = integrity::ISignatureObject;
using ITovrenSigner = integrity::ISignerInfo;
inline constexpr GUID kIidTovrenSignature = integrity::kIidSignatureObject;
using integrity::CreateObjectFn;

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
