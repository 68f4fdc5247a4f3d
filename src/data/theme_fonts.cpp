// The theme font rewrite: the installed product's theme.xml learns which font face each
// language of the product should use on this machine.
#include <windows.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "data/product_folder.h"

namespace data {
namespace {

// RewriteThemeFonts replaces what stands between these two tags and keeps the tags themselves.
const char kOpenTag[] = "<language_font_face>";
const char kCloseTag[] = "</language_font_face>";
const wchar_t kThemeFile[] = L"config\\newui\\themes\\default\\theme.xml";
// Counted in characters with the trailing backslash, before kThemeFile is appended.
constexpr size_t kMaxFolderLength = 259;

// One `[font]` selector: a face for one language (or all), under conditions.
struct Selector {
  // An empty `os` or `ui_language`, or a zero language id, sets no condition.
  std::wstring os;
  std::wstring ui_language;
  std::wstring font;
  WORD prime_langid = 0;
  WORD sub_langid = 0;
};

// Parsing stops at the first character that is not a hex digit; text without digits gives 0, which
// LanguageApplies takes as matching any language.
WORD ParseHexWord(const std::wstring& text) {
  return static_cast<WORD>(std::wcstoul(text.c_str(), nullptr, 16));
}

// Reads `name:value` pieces separated by ';'. Unknown names are ignored, a repeated name keeps its
// last value, and white space is not trimmed. "os:win7;os_prime_langid:04;font:Tahoma" gives os
// "win7", primary language 4 and font "Tahoma".
Selector ParseSelector(const std::wstring& value) {
  Selector selector;
  size_t start = 0;
  while (start <= value.size()) {
    size_t cut = value.find(L';', start);
    const std::wstring token =
        value.substr(start, cut == std::wstring::npos ? std::wstring::npos : cut - start);
    // After the last piece `start` goes one past the size, which ends the loop.
    start = cut == std::wstring::npos ? value.size() + 1 : cut + 1;
    if (token.empty()) continue;
    const size_t colon = token.find(L':');
    // Only the first colon splits, so a value may contain more. Without a colon the whole token is
    // the name and the value is empty.
    const std::wstring name = token.substr(0, colon);
    const std::wstring text =
        colon == std::wstring::npos ? std::wstring() : token.substr(colon + 1);
    if (name == L"os") {
      selector.os = text;
    } else if (name == L"ui_language") {
      selector.ui_language = text;
    } else if (name == L"font") {
      selector.font = text;
    } else if (name == L"os_prime_langid") {
      selector.prime_langid = ParseHexWord(text);
    } else if (name == L"os_sub_langid") {
      selector.sub_langid = ParseHexWord(text);
    }
  }
  return selector;
}

bool VersionIs(const OsVersion& version, DWORD major, DWORD minor) {
  return version.major == major && version.minor == minor;
}

bool OsApplies(const std::wstring& tag, const LocaleProbe& locale) {
  if (tag.empty()) return true;
  if (tag == L"winxp") return VersionIs(locale.system_version(), 5, 1);
  if (tag == L"win7") return VersionIs(locale.system_version(), 6, 1);
  if (tag == L"win10") {
    // Early Windows 10 builds called themselves 6.4.
    const OsVersion kernel = locale.kernel_version();
    return VersionIs(kernel, 10, 0) || VersionIs(kernel, 6, 4);
  }
  // A tag not listed above matches no system, so its selector is skipped.
  return false;
}

bool LanguageApplies(const Selector& selector, LANGID ui) {
  // The low ten bits of a LANGID are the primary language, the upper six the sublanguage: 0x0404
  // gives primary 4 and sub 1.
  const WORD primary = ui & 0x3FF;
  const WORD sub = ui >> 10;
  return (selector.prime_langid == 0 || selector.prime_langid == primary) &&
         (selector.sub_langid == 0 || selector.sub_langid == sub);
}

// The installed product's theme.xml; empty when the product folder is unknown or too long,
// so that a relative path never reaches the file system.
std::wstring ThemeFilePath() {
  std::wstring folder = InstalledProductFolder();
  if (folder.empty()) return {};
  if (folder.back() != L'\\') folder += L'\\';
  if (folder.size() > kMaxFolderLength) return {};
  return folder + kThemeFile;
}

// Writes `text` to a fresh temporary file and copies that over `target`.
bool ReplaceThroughTempFile(const std::wstring& target, const std::string& text) {
  wchar_t temp_folder[MAX_PATH] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH, temp_folder);
  // When the buffer is too small GetTempPathW returns the size it needs, so a large result is a
  // failure too.
  if (length == 0 || length >= MAX_PATH) return false;
  wchar_t temp_file[MAX_PATH] = {};
  // With 0 as the unique number the call also creates the file, which is why it is deleted below
  // whether or not the copy succeeded.
  if (!::GetTempFileNameW(temp_folder, L"thm", 0, temp_file)) return false;
  // The target is touched only after the temporary file was written in full; FALSE lets the copy
  // overwrite it.
  const bool copied = base::WriteFileBytes(temp_file, text.data(), text.size()) &&
                      ::CopyFileW(temp_file, target.c_str(), FALSE) != FALSE;
  ::DeleteFileW(temp_file);
  return copied;
}

}  // namespace

bool CLangConfig::RewriteThemeFonts() const {
  std::map<std::wstring, std::string> faces;
  // Gives each offered language an entry with an empty face, so it appears in the block even when
  // no selector matches. The map drops duplicates and sorts by code.
  for (const std::wstring& code : Languages()) faces[code];

  IniSection selectors;
  table.CopySection(L"font", &selectors);
  const LANGID ui = locale.ui_language();
  for (const auto& entry : selectors) {
    const Selector selector = ParseSelector(entry.second);
    if (!OsApplies(selector.os, locale) || !LanguageApplies(selector, ui)) continue;
    const std::string face = base::WideToUtf8(selector.font);
    if (selector.ui_language.empty()) {
      // A selector without `ui_language` overwrites the face of every language, including one set
      // by an earlier selector. The last matching entry wins, so the order of the section matters.
      for (auto& language : faces) language.second = face;
      continue;
    }
    auto language = faces.find(selector.ui_language);
    // A code that is not among the offered languages is ignored, not added.
    if (language != faces.end()) language->second = face;
  }

  const std::wstring theme = ThemeFilePath();
  if (theme.empty() || !base::IsFile(theme)) return false;
  std::vector<unsigned char> bytes;
  if (!base::ReadFileBytes(theme, &bytes)) return false;
  // The string below is built up to the first null, so the buffer needs one at its end.
  bytes.push_back(0);
  const std::string text(reinterpret_cast<const char*>(bytes.data()));
  const size_t open = text.find(kOpenTag);
  if (open == std::string::npos) return false;
  // sizeof counts the terminating null, hence the minus 1: the block starts right behind the
  // opening tag. The closing tag is searched from there, so an earlier one cannot match.
  const size_t block_start = open + sizeof(kOpenTag) - 1;
  const size_t block_end = text.find(kCloseTag, block_start);
  if (block_end == std::string::npos) return false;

  std::string block;
  for (const auto& language : faces) {
    // Each language becomes one element, for example <en face="Tahoma"/>.
    block += "<" + base::WideToUtf8(language.first) + " face=\"" + language.second + "\"/>";
  }
  // The text before and after the block is carried over unchanged. The old block is dropped, so
  // running this again does not pile up entries.
  return ReplaceThroughTempFile(theme,
                                text.substr(0, block_start) + block + text.substr(block_end));
}

}  // namespace data
