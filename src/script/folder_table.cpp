/*
 * Translates the folder keywords and macros of script lines into real paths. BuildFolderTable
 * gathers shell folders, shared Office folders and Office install roots, and enters only those it
 * finds, so a macro for an absent product fails to resolve. ResolveFolder sends "CLSID:" names to
 * the registry and the rest to LookupFolder, which searches a table built once per process. Both
 * replace the caller's name in place.
 */
#include "script/folder_table.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "base/files.h"
#include "base/strings.h"
#include "system/platform.h"
#include "system/reg_target.h"

namespace script {
namespace {

struct ShellFolderRow {
  const wchar_t* name;
  int csidl;
};

// Names must be in lower case, since LookupFolder lowers the name it looks for. Several names
// share a number and so give the same path: "programfiles" and "programfiles(x86)" are both 38.
// The x64 program folders have no row here; BuildFolderTable derives them.
const ShellFolderRow kShellFolderRows[] = {
    {L"desktop", 0},
    {L"programs", 2},
    {L"personal", 5},
    {L"appdata", 26},
    {L"favorites", 6},
    {L"startup", 7},
    {L"recent", 8},
    {L"sendto", 9},
    {L"startmenu", 11},
    {L"desktopdirectory", 16},
    {L"fonts", 20},
    {L"cookies", 33},
    {L"history", 34},
    {L"windows", 36},
    {L"mypictures", 39},
    {L"common_startmenu", 22},
    {L"common_programs", 23},
    {L"common_startup", 24},
    {L"common_desktopdirectory", 25},
    {L"common_documents", 46},
    {L"common_appdata", 35},
    {L"system", 37},
    {L"system(x86)", 37},
    {L"system(x64)", 37},
    {L"programfiles", 38},
    {L"programfiles(x86)", 38},
    {L"commonfiles", 43},
    {L"commonfiles(x86)", 43},
};

struct OfficeApp {
  const wchar_t* word;
  const wchar_t* key;
};

// `word` is the spelling inside the macro, `key` the registry subkey; they differ in more than
// case only for "office", which reads "Common".
const OfficeApp kOfficeApps[] = {
    {L"office", L"Common"},       {L"word", L"Word"},         {L"access", L"Access"},
    {L"excel", L"Excel"},         {L"outlook", L"Outlook"},   {L"powerpoint", L"PowerPoint"},
    {L"groove", L"Groove"},       {L"infopath", L"InfoPath"}, {L"onenote", L"OneNote"},
    {L"publisher", L"Publisher"}, {L"visio", L"Visio"},
};

struct OfficeYear {
  const wchar_t* year;
  const wchar_t* version;
};

const OfficeYear kOfficeCommonYears[] = {
    {L"2000", L"9.0"},  {L"2002", L"10.0"}, {L"2003", L"11.0"},
    {L"2007", L"12.0"}, {L"2010", L"14.0"},
};

struct CommonDirRow {
  const wchar_t* name;
  const wchar_t* folder;
};

const CommonDirRow kOfficeCommonDirs[] = {
    {L"%office2000commdir%", L"OFFICE9"},  {L"%office2002commdir%", L"OFFICE10"},
    {L"%office2003commdir%", L"OFFICE11"}, {L"%office2007commdir%", L"OFFICE12"},
    {L"%office2010commdir%", L"OFFICE14"}, {L"%office2013commdir%", L"OFFICE15"},
};

struct InstallRootRow {
  std::wstring name;
  std::wstring key;
  // Goes to ReadRegistryString with the key; true for the x64 macros only.
  bool use64;
};

// For Word, 2007 and 12.0 this gives "%word2007dir%" with the key
// SOFTWARE\Microsoft\Office\12.0\Word\InstallRoot. With x64 set, Word 2010 becomes
// "%word2010x64dir%", and its key text is the same as for the 32-bit row, so only use64 tells the
// two apart.
InstallRootRow MakeRow(const OfficeApp& app, const wchar_t* year, const wchar_t* version,
                       bool x64) {
  std::wstring word = app.word;
  std::wstring name;
  if (!x64) {
    name = L"%" + word + year + L"dir%";
  } else if (word == L"powerpoint" && std::wstring(year) == L"2010") {
    // The 64-bit PowerPoint 2010 macro has always been spelt with x64 before the year.
    name = L"%powerpointx642010dir%";
  } else {
    name = L"%" + word + year + L"x64dir%";
  }
  std::wstring key =
      base::Format(L"SOFTWARE\\Microsoft\\Office\\%s\\%s\\InstallRoot", version, app.key);
  return {name, key, x64};
}

// Gives 88 rows: 11 applications in five years, then the same 11 for 2010 x64, 2013 and 2013 x64.
// Only 2010 and 2013 have 64-bit macros.
std::vector<InstallRootRow> InstallRootRows() {
  std::vector<InstallRootRow> rows;
  for (const auto& app : kOfficeApps) {
    for (const auto& year : kOfficeCommonYears)
      rows.push_back(MakeRow(app, year.year, year.version, false));
  }
  for (const auto& app : kOfficeApps) rows.push_back(MakeRow(app, L"2010", L"14.0", true));
  for (const auto& app : kOfficeApps) rows.push_back(MakeRow(app, L"2013", L"15.0", false));
  for (const auto& app : kOfficeApps) rows.push_back(MakeRow(app, L"2013", L"15.0", true));
  return rows;
}

bool ShellFolder(int csidl, std::wstring* path) {
  wchar_t buffer[MAX_PATH] = {};
  // The last argument is FALSE, so a missing folder is not created by asking for it. On failure
  // `path` is left untouched.
  if (!::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) return false;
  *path = buffer;
  return true;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         base::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && base::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ResolveClassFolder(std::wstring* name, bool use64) {
  // Skips the six characters of "CLSID:", which ResolveFolder has already matched.
  std::wstring clsid = name->substr(6);
  std::wstring server;
  if (!system_info::ReadRegistryString(HKEY_CLASSES_ROOT,
                                       base::Format(L"CLSID\\%s\\InprocServer32", clsid.c_str()),
                                       L"", use64, &server))
    return false;
  // The folder keeps its last backslash: C:\A\b.dll gives C:\A\, whereas the Office install roots
  // in the table lose theirs.
  size_t slash = server.rfind(L'\\');
  *name = slash == std::wstring::npos ? std::wstring() : server.substr(0, slash + 1);
  return true;
}

// Built once: folders that appear later in the run are deliberately not seen, so every
// line of one installation resolves against the same picture of the machine.
const FolderTable& ProcessFolderTable() {
  static FolderTable table;
  static bool built = false;
  if (!built) {
    BuildFolderTable(&table);
    built = true;
  }
  return table;
}

}  // namespace

void BuildFolderTable(FolderTable* table) {
  table->clear();
  wchar_t windows[MAX_PATH] = {};
  UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
  // For a buffer that is too small, GetWindowsDirectoryW returns the size it needs, so a length of
  // MAX_PATH or more means there is no usable path.
  if (length > 0 && length < MAX_PATH) {
    std::wstring root(windows);
    // "systemroot" is the root of the Windows drive, not the Windows folder: C:\Windows gives C:\.
    size_t slash = root.find(L'\\');
    (*table)[L"systemroot"] =
        slash == std::wstring::npos ? root + L"\\" : root.substr(0, slash + 1);
  }
  for (const auto& row : kShellFolderRows) {
    std::wstring path;
    if (ShellFolder(row.csidl, &path)) (*table)[row.name] = path;
  }
  std::wstring program_files;
  const std::wstring x86_suffix = L" (x86)";
  // In a 32-bit process on 64-bit Windows the shell answers with the x86 folder, so the 64-bit one
  // is found by cutting the suffix: "C:\Program Files (x86)" becomes "C:\Program Files". In other
  // processes the four x64 names below are not entered.
  if (system_info::IsWow64Process() && ShellFolder(CSIDL_PROGRAM_FILES, &program_files) &&
      EndsWithNoCase(program_files, x86_suffix)) {
    std::wstring x64 = program_files.substr(0, program_files.size() - x86_suffix.size());
    (*table)[L"programfiles(x64)"] = x64;
    // Put together from the usual folder name; unlike the shared Office folders further down, it
    // is not checked to exist.
    std::wstring common = x64 + L"\\Common Files";
    (*table)[L"commonfiles(x64)"] = common;
    (*table)[L"%office2010x64sharedir%"] = common + L"\\Microsoft Shared";
    (*table)[L"%office2013x64sharedir%"] = common + L"\\Microsoft Shared";
  }
  std::wstring common_files;
  if (ShellFolder(CSIDL_PROGRAM_FILES_COMMON, &common_files)) {
    for (const auto& row : kOfficeCommonDirs) {
      std::wstring path =
          base::Format(L"%s\\Microsoft Shared\\%s", common_files.c_str(), row.folder);
      // The path is composed, not reported by the system, so only an existing folder counts as
      // that Office version being there.
      if (base::IsDirectory(path)) (*table)[row.name] = path;
    }
  }
  for (const auto& row : InstallRootRows()) {
    std::wstring path;
    if (!system_info::ReadRegistryString(HKEY_LOCAL_MACHINE, row.key, L"Path", row.use64, &path) ||
        path.empty())
      continue;
    if (path.back() == L'\\') path.pop_back();
    (*table)[row.name] = path;
  }
}

bool LookupFolder(const FolderTable& table, std::wstring* name, bool use64) {
  std::wstring key;
  key.reserve(name->size());
  // Lowers A to Z only, whatever the locale; other letters must match exactly.
  for (wchar_t c : *name)
    key.push_back(c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c);
  *name = key;
  // Only the search key is switched to the x64 name. If that entry is absent the lookup fails
  // instead of falling back to the 32-bit folder, and the caller's name is left as its own keyword
  // in lower case.
  if (system_info::IsWow64Process() && use64) {
    if (key == L"programfiles") key = L"programfiles(x64)";
    if (key == L"commonfiles") key = L"commonfiles(x64)";
  }
  auto found = table.find(key);
  if (found == table.end()) return false;
  *name = found->second;
  return true;
}

// False for an empty or unknown name. The CLSID test comes first because such names are read from
// the registry on each call and are not in the table.
bool ResolveFolder(std::wstring* name, bool use64) {
  if (name->empty()) return false;
  if (StartsWithNoCase(*name, L"CLSID:")) return ResolveClassFolder(name, use64);
  return LookupFolder(ProcessFolderTable(), name, use64);
}

}  // namespace script
