// The process-wide language and branding object: the parsed language table, the
// selected language's texts and the install settings decided at start-up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/check_result.h"
#include "data/ini_table.h"
#include "data/locale_probe.h"

namespace data {

// What initialisation gathers besides the machine's locale: the language table, the two
// start-check results and the install script's section test. Initialise() fills it from
// the executable and the caller's checks; tests hand in their own.
struct LangSources {
  CIniTable table;
  CheckResult conflict;
  CheckResult busy_check;
  // Whether the install script has a section of that name (validates product mode 254).
  std::function<bool(const std::wstring& section)> script_has_section;
};

class CLangConfig {
 public:
  // Keeps the two start-check results the caller took, reads the language table of the
  // executable and chooses the language; false when the chosen language has no section
  // (the program then ends with 101).
  bool Initialise(CheckResult conflict, CheckResult busy_check);
  // The same choice from the given sources, asking `locale` about the machine.
  bool Initialise(LangSources sources);

  // The text of `key` in the current language; empty when the key is missing.
  std::wstring Text(const std::wstring& key) const;
  // Text(key) read as a decimal number; 0 when empty.
  int Number(const std::wstring& key) const;
  // The table's [default] `languages` list, split at ';'.
  std::vector<std::wstring> Languages() const;
  // The `name` of the offered language at `index`; empty outside the list.
  std::wstring LanguageName(size_t index) const;
  // The `name` of the current language.
  std::wstring CurrentName() const;
  void SetInstallDir(const std::wstring& path, bool given_by_caller);
  // The first installed face of the current language's `font` list, else "System".
  std::wstring UiFontFace() const;
  // Switches the current texts to section `code` and tells `on_language_changed`; false
  // (and nothing changed) when there is no such section.
  bool SetLanguage(const std::wstring& code);
  // Writes each language's product font into the installed product's theme.xml; false
  // when anything is missing or fails, theme.xml then being left as it was.
  bool RewriteThemeFonts() const;

  IniSection texts;
  std::vector<std::wstring> languages;
  bool ready = false;
  bool path_given = false;
  CIniTable table;
  std::wstring selected;
  std::wstring current;
  std::wstring install_dir;
  std::wstring channel;
  std::wstring err_link;
  std::wstring regmode;
  bool installed = false;
  bool forced = false;
  int pmode = 2;
  CheckResult conflict;
  CheckResult busy_check;
  bool ini_lang_rejected = false;

  // The machine's answers about languages, keyboards, fonts and versions.
  LocaleProbe locale = SystemLocaleProbe();
  // Called by SetLanguage, on the UI thread, after the texts changed; empty until the UI
  // sets it. The UI sets it once: to recreate the skin fonts with UiFontFace() and to give
  // the message boxes the new `title`, `IDOK` and `IDCANCEL`.
  std::function<void(const CLangConfig&)> on_language_changed;

 private:
  void ChooseByInstalledConfig();
  void ChooseByDetection();
  void ApplyFallback();
  bool VietnameseMachine() const;
};

// The one instance, created on first use and never destroyed.
CLangConfig& LangConfig();

// Cuts a ';'- or LF-separated text: pieces before a delimiter lose trailing white space
// and are kept even when empty; a non-empty remainder is kept as it is.
std::vector<std::wstring> SplitList(const std::wstring& text, wchar_t delimiter);

}  // namespace data
