// The language object of the product's language module (i18n.dll), created by its
// "CreateI18N" export: it knows the product's current language and where that language's
// resource files are.
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace report {

// {B1D5E7C2-3F04-4A8E-9C61-2E7A5D0F1B93}
inline constexpr GUID kIidI18NObject = {
    0xb1d5e7c2, 0x3f04, 0x4a8e, {0x9c, 0x61, 0x2e, 0x7a, 0x5d, 0x0f, 0x1b, 0x93}};

struct II18NObject : IUnknown {
  // The product folder whose config.ini and i18n folder the object reads.
  virtual HRESULT STDMETHODCALLTYPE SetProductFolder(const wchar_t* folder) = 0;
  // [UI] language of config.ini, "en" when none.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentLanguage(wchar_t* buffer, DWORD count) = 0;
  // i18n\<language> when it holds UrlSettings.dll.locale, else i18n\default (no trailing
  // backslash).
  virtual HRESULT STDMETHODCALLTYPE GetResourceFolder(wchar_t* buffer, DWORD count) = 0;
};

// The object starts with one reference, which the caller owns.
using CreateI18NFn = HRESULT(WINAPI*)(II18NObject** object);

constexpr char kCreateI18NExport[] = "CreateI18N";
constexpr wchar_t kI18NModuleName[] = L"i18n.dll";
constexpr wchar_t kUrlResourceFileName[] = L"UrlSettings.dll.locale";

}  // namespace report
