// Shared fixtures of the language tests: tables from text and a scripted locale (scratch
// registry keys and folders are support/'s).
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "base/registry.h"
#include "data/ini_table.h"
#include "data/locale_probe.h"
#include "support/scratch_folder.h"

namespace lang_test {

// UTF-16LE bytes of `text`, with a byte-order mark in front when asked.
std::vector<unsigned char> Utf16Bytes(const std::wstring& text, bool with_bom);
data::CIniTable TableFromText(const std::wstring& text);

// A machine with an English (US) user and nothing Vietnamese about it, on Windows 10.
struct FakeMachine {
  LANGID ui_language = 0x0409;
  GEOID nation = 244;
  UINT ansi_code_page = 1252;
  std::vector<LANGID> keyboard_layouts{0x0409};
  std::set<std::wstring> fonts{L"Tahoma"};
  data::OsVersion system_version{6, 2};
  data::OsVersion kernel_version{10, 0};

  data::LocaleProbe Probe() const;
};

// Where the installed product is recorded (HKLM, 32-bit view).
extern const wchar_t kAppPathsKey[];
extern const wchar_t kUninstallKey[];

}  // namespace lang_test
