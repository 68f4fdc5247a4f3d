/*
 * Settles the installer's language and product mode from the language table and keeps the texts of
 * the current language. Initialise reads the table's default section, looks for an installed
 * product, and then chooses by that product's config.ini or by the machine's locale. Both ways can
 * end in ApplyFallback, and the chosen section is copied to `texts`, which Text and Number read.
 * SetLanguage later swaps that section and notifies its listener.
 */
#include "data/lang_config.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/files.h"
#include "base/strings.h"
#include "data/product_folder.h"
#include "data/resource_ids.h"

namespace data {
namespace {

const wchar_t kDefault[] = L"default";
constexpr int kLanguageTableId = BW_RES_LANGUAGE_TABLE;
constexpr int kInstallScriptId = BW_RES_INSTALL_SCRIPT;
constexpr GEOID kVietnamNation = 251;
constexpr UINT kVietnameseCodePage = 1258;
constexpr LANGID kVietnameseLayout = 0x042A;
constexpr int kFirstProductMode = 1;
constexpr int kLastProductMode = 2;
constexpr int kCustomProductMode = 254;
constexpr int kDefaultProductMode = 2;

// The languages a product's config.ini may name; anything else means the installed
// product's own choice is not one this installer can keep.
const wchar_t* const kInstalledLanguages[] = {L"zh-tw", L"en", L"ru",    L"tr", L"es",
                                              L"pt",    L"vi", L"zh-cn", L"hi", L"ja"};

bool IsKnownInstalledLanguage(const std::wstring& code) {
  return std::any_of(std::begin(kInstalledLanguages), std::end(kInstalledLanguages),
                     [&](const wchar_t* known) { return base::EqualsNoCase(code, known); });
}

// The language a UI language id stands for when no section claims it exactly.
std::wstring LanguageOfUiLanguage(LANGID ui) {
  const unsigned primary = ui & 0x3FF;
  const unsigned sub = ui >> 10;
  switch (primary) {
    case 0x04:
      return sub == 2 ? L"zh-CN" : L"zh-TW";
    case 0x0A:
      return L"es";
    case 0x11:
      return L"ja";
    case 0x16:
      return L"pt";
    case 0x1F:
      return L"tr";
    case 0x19:
    case 0x44:
    case 0x6D:
    case 0x85:
      return L"ru";
    case 0x2A:
      return L"vi";
    case 0x39:
      return L"hi";
    default:
      return {};
  }
}

// The font list is cut at each comma as it stands: faces are not trimmed.
std::vector<std::wstring> SplitFaces(const std::wstring& text) {
  std::vector<std::wstring> faces;
  size_t start = 0;
  for (;;) {
    size_t cut = text.find(L',', start);
    std::wstring face =
        text.substr(start, cut == std::wstring::npos ? std::wstring::npos : cut - start);
    // Empty pieces are dropped, so `Arial,,Tahoma` gives two faces.
    if (!face.empty()) faces.push_back(face);
    if (cut == std::wstring::npos) return faces;
    start = cut + 1;
  }
}

// A missing file or key gives an empty string, which ChooseByInstalledConfig rejects.
std::wstring ReadInstalledLanguage(const std::wstring& product_folder) {
  wchar_t value[100] = {};
  const std::wstring config = base::JoinPath(product_folder, L"config.ini");
  ::GetPrivateProfileStringW(L"UI", L"language", L"", value, 100, config.c_str());
  return value;
}

}  // namespace

// Pieces before a delimiter lose trailing white space, the last one stays as it is. `a;;b;` gives
// `a`, an empty piece and `b`: inner empty pieces are kept, an empty end is not.
std::vector<std::wstring> SplitList(const std::wstring& text, wchar_t delimiter) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  for (size_t cut = text.find(delimiter); cut != std::wstring::npos;
       cut = text.find(delimiter, start)) {
    pieces.push_back(base::TrimRightWhite(text.substr(start, cut - start)));
    start = cut + 1;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

bool CLangConfig::Initialise(CheckResult conflict_found, CheckResult busy_found) {
  LangSources sources;
  sources.conflict = std::move(conflict_found);
  sources.busy_check = std::move(busy_found);
  // A table that does not parse leaves no language section, which fails below.
  sources.table.Load(L"FILE", kLanguageTableId);
  // Parses the script afresh on each call, and is called only for the custom product mode with a
  // `regmode`.
  sources.script_has_section = [](const std::wstring& section) {
    return SectionExists(L"FILE", kInstallScriptId, section);
  };
  return Initialise(std::move(sources));
}

bool CLangConfig::Initialise(LangSources sources) {
  conflict = std::move(sources.conflict);
  busy_check = std::move(sources.busy_check);
  table = std::move(sources.table);
  texts.clear();
  languages.clear();
  ready = false;

  channel = table.GetString(kDefault, L"channel");
  err_link = table.GetString(kDefault, L"err_link");
  pmode = table.GetInt(kDefault, L"pmode", kDefaultProductMode);
  regmode = table.GetString(kDefault, L"regmode");
  // The custom mode stands only if the script has the section that `regmode` names. With an empty
  // `regmode`, 254 falls to the range test below and becomes 2, like any other value outside 1 to
  // 2.
  if (pmode == kCustomProductMode && !regmode.empty()) {
    if (!sources.script_has_section || !sources.script_has_section(regmode))
      pmode = kDefaultProductMode;
  } else if (pmode < kFirstProductMode || pmode > kLastProductMode) {
    pmode = kDefaultProductMode;
  }

  selected.clear();
  // With a conflict the lookup is skipped, and `install_dir` and `installed` keep the values they
  // had.
  if (conflict.kind == 0) {
    const std::wstring folder = InstalledProductFolder();
    install_dir = !folder.empty() && base::IsDirectory(folder) ? folder : std::wstring();
    installed = !install_dir.empty();
  }

  if (installed) {
    ChooseByInstalledConfig();
  } else {
    ChooseByDetection();
  }

  // Fails when the table has no section for the chosen language. `ready` then stays false, `texts`
  // is empty and `current` is not updated.
  if (!table.CopySection(selected, &texts)) return false;
  current = selected;
  ready = true;
  return true;
}

// An upgrade keeps the installed product's language and offers no other.
void CLangConfig::ChooseByInstalledConfig() {
  selected = ReadInstalledLanguage(install_dir);
  if (selected.empty() || !IsKnownInstalledLanguage(selected)) {
    ini_lang_rejected = true;
    selected.clear();
  }

  const std::vector<std::wstring> list = Languages();
  // The comparison ignores case but the table's own spelling is taken, because section lookups are
  // case-sensitive: `ZH-cn` in config.ini becomes `zh-CN` if the table lists it so.
  auto listed = std::find_if(list.begin(), list.end(), [&](const std::wstring& code) {
    return !selected.empty() && base::EqualsNoCase(code, selected);
  });
  if (listed != list.end()) {
    selected = *listed;
  } else {
    selected.clear();
    ini_lang_rejected = true;
    ApplyFallback();
  }
  languages.assign(1, selected);
}

void CLangConfig::ChooseByDetection() {
  const std::vector<std::wstring> list = Languages();
  if (table.GetInt(kDefault, L"force_lang", 0) == 1) {
    forced = true;
    selected = table.GetString(kDefault, L"appname");
    // The forced language is offered only if the table lists it in exactly this spelling.
    if (std::find(list.begin(), list.end(), selected) != list.end()) languages.push_back(selected);
  } else {
    forced = false;
    const int ui = locale.ui_language();
    for (const std::wstring& code : list) {
      languages.push_back(code);
      // The loop goes on after a match so that every language is offered; if two sections claim
      // the same id, the later one wins.
      if (table.GetInt(code, L"lang_code", 0) == ui) selected = code;
    }
  }
  // Must follow the detection, since it fills `selected` only when that is still empty.
  ApplyFallback();
  // Keeps the list from being empty, even when the table lists no languages.
  if (languages.empty()) languages.push_back(selected);
}

// The order matters: the UI language first, then English, and only then the Vietnamese test. That
// test also applies to an `en` chosen before the call, not just to the fallback.
void CLangConfig::ApplyFallback() {
  if (selected.empty()) selected = LanguageOfUiLanguage(locale.ui_language());
  if (selected.empty()) selected = L"en";
  if (base::EqualsNoCase(selected, L"en") && VietnameseMachine()) selected = L"vi";
}

// Vietnamese users often run an English Windows; their nation, code page or keyboard
// gives them away.
bool CLangConfig::VietnameseMachine() const {
  if (locale.nation() == kVietnamNation) return true;
  if (locale.ansi_code_page() == kVietnameseCodePage) return true;
  const std::vector<LANGID> layouts = locale.keyboard_layouts();
  return std::find(layouts.begin(), layouts.end(), kVietnameseLayout) != layouts.end();
}

std::wstring CLangConfig::Text(const std::wstring& key) const {
  auto found = texts.find(key);
  return found == texts.end() ? std::wstring() : found->second;
}

// A missing key and an empty text both give 0, so callers cannot tell them from a stored 0.
int CLangConfig::Number(const std::wstring& key) const {
  const std::wstring text = Text(key);
  return text.empty() ? 0 : base::ParseDecimal(text);
}

std::vector<std::wstring> CLangConfig::Languages() const {
  return SplitList(table.GetString(kDefault, L"languages"), L';');
}

std::wstring CLangConfig::LanguageName(size_t index) const {
  if (index >= languages.size()) return {};
  return table.GetString(languages[index], L"name");
}

std::wstring CLangConfig::CurrentName() const { return table.GetString(current, L"name"); }

void CLangConfig::SetInstallDir(const std::wstring& path, bool given_by_caller) {
  install_dir = path;
  path_given = given_by_caller;
}

// The first installed face wins, so the order of the `font` list is the order of preference.
std::wstring CLangConfig::UiFontFace() const {
  // LF_FACESIZE is 32, so names of up to 31 characters qualify.
  for (const std::wstring& face : SplitFaces(Text(L"font"))) {
    // The face must fit a LOGFONT's face field with its terminator.
    if (face.size() >= LF_FACESIZE) continue;
    if (locale.font_installed(face)) return face;
  }
  return L"System";
}

// An unknown code is refused before anything changes, so the old language stays in use. The
// listener runs last and already sees the new `current` and `texts`.
bool CLangConfig::SetLanguage(const std::wstring& code) {
  if (!table.HasSection(code)) return false;
  texts.clear();
  current = code;
  table.CopySection(code, &texts);
  if (on_language_changed) on_language_changed(*this);
  return true;
}

CLangConfig& LangConfig() {
  // Created on first use and never deleted, so it remains usable while other static objects are
  // destroyed at exit.
  static CLangConfig* const instance = new CLangConfig;
  return *instance;
}

}  // namespace data
