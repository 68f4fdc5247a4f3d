// The questions the language choice and the font set-up ask Windows, gathered in one
// replaceable object so that any user language, keyboard or font set can be simulated.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace data {

struct OsVersion {
  DWORD major = 0;
  DWORD minor = 0;
};

struct LocaleProbe {
  std::function<LANGID()> ui_language;                    // the user's default UI language
  std::function<GEOID()> nation;                          // the user's nation (GEOCLASS_NATION)
  std::function<UINT()> ansi_code_page;                   // the ANSI code page
  std::function<std::vector<LANGID>()> keyboard_layouts;  // language ids of the installed layouts
  // Whether the screen has a font family of that face other than "System".
  std::function<bool(const std::wstring& face)> font_installed;
  std::function<OsVersion()> system_version;  // as the compatibility layer reports it
  std::function<OsVersion()> kernel_version;  // the native version call, never shimmed
};

// A probe that asks Windows every question afresh.
LocaleProbe SystemLocaleProbe();

}  // namespace data
