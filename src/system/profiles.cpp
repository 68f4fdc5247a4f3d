#include "system/profiles.h"

#include <utility>

#include "base/registry.h"
#include "base/strings.h"

namespace system_info {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr wchar_t kSessionEnvironment[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr DWORD kMaxValueName = 260;
// In bytes, so 16382 bytes or 8191 UTF-16 units. A value with more data fails to enumerate and is
// left out.
constexpr DWORD kMaxValueData = 0x3FFE;

struct ShellFolderName {
  const wchar_t* name;
  int csidl;
};

// Looked up without regard to case by CsidlOfShellFolderName; the numbers become the keys of a
// FolderMap.
constexpr ShellFolderName kShellFolderNames[] = {
    {L"desktop", 0},          {L"programs", 2},          {L"personal", 5},
    {L"appdata", 26},         {L"favorites", 6},         {L"startup", 7},
    {L"recent", 8},           {L"sendto", 9},            {L"start menu", 11},
    {L"cookies", 33},         {L"history", 34},          {L"common start menu", 22},
    {L"common programs", 23}, {L"common startup", 24},   {L"common desktop", 25},
    {L"common documents", 46}, {L"common appdata", 35},
};

// Counts the non-empty pieces between hyphens: "S-1-5-18" has 4, "S-1-5-21-1-2-3-1001" has 8, and
// an empty string has 0.
size_t CountSidParts(const std::wstring& sid) {
  size_t parts = 0;
  size_t start = 0;
  while (start <= sid.size()) {
    size_t end = sid.find(L'-', start);
    // The last piece has no hyphen after it. Ending it at the string's size makes the next start
    // size + 1, which ends the loop.
    if (end == std::wstring::npos) end = sid.size();
    if (end > start) ++parts;
    start = end + 1;
  }
  return parts;
}

struct StringValue {
  std::wstring name;  // lower-cased
  std::wstring data;
  DWORD type;
};

// The REG_SZ and REG_EXPAND_SZ values of an open key, names lower-cased. A name takes
// fewer than kMaxValueName characters, data at most kMaxValueData bytes.
std::vector<StringValue> ReadStringValues(const base::RegKey& key) {
  std::vector<StringValue> values;
  for (const base::RegNamedValue& value : key.Values(kMaxValueName - 1, kMaxValueData)) {
    const DWORD type = value.value.type;
    if (type != REG_SZ && type != REG_EXPAND_SZ) continue;
    values.push_back({base::ToLower(value.name), value.value.text(), type});
  }
  return values;
}

}  // namespace

bool EnumerateProfiles(std::vector<std::wstring>* profiles, bool users_only) {
  profiles->clear();
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kProfileList, KEY_ENUMERATE_SUB_KEYS, base::RegView::k32) !=
      ERROR_SUCCESS)
    return false;
  for (std::wstring& sid : key.SubKeyNames()) {
    if (users_only && CountSidParts(sid) < 5) continue;
    profiles->push_back(std::move(sid));
  }
  return true;
}

// Scans once from left to right. Text put in for a reference is not scanned again, so a value from
// the map that itself holds %name% goes in unexpanded.
bool ExpandWithMap(const std::wstring& text, std::wstring* out, const NameMap& map) {
  out->clear();
  bool all_fitted = true;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != L'%') {
      out->push_back(text[i++]);
      continue;
    }
    size_t close = text.find(L'%', i + 1);
    // A percent sign with no partner is ordinary text: "50% off" comes out unchanged.
    if (close == std::wstring::npos) {
      out->push_back(text[i++]);
      continue;
    }
    std::wstring name = base::ToLower(text.substr(i + 1, close - i - 1));
    auto found = map.find(name);
    if (found != map.end()) {
      *out += found->second;
    } else {
      std::wstring reference = L"%" + name + L"%";
      wchar_t expanded[MAX_PATH] = {};
      DWORD needed = ::ExpandEnvironmentStringsW(reference.c_str(), expanded, MAX_PATH);
      // The returned count includes the terminator, so results of up to 259 characters fit. A
      // variable the process doesn't know comes back as the reference itself, which is kept in
      // lower case and still counts as fitted.
      if (needed != 0 && needed <= MAX_PATH) {
        *out += expanded;
      } else {
        *out += reference;
        all_fitted = false;
      }
    }
    i = close + 1;
  }
  return all_fitted;
}

int CsidlOfShellFolderName(const std::wstring& name) {
  for (const auto& entry : kShellFolderNames) {
    if (base::EqualsNoCase(name, entry.name)) return entry.csidl;
  }
  return -1;
}

bool ReadShellFolders(HKEY root, const std::wstring& key_path, FolderMap* folders, NameMap* names) {
  base::RegKey key;
  if (key.Open(root, key_path, KEY_READ, base::RegView::kDefault) != ERROR_SUCCESS) return true;
  auto store = [&](const std::wstring& name, const std::wstring& data) {
    (*names)[name] = data;
    int csidl = CsidlOfShellFolderName(name);
    if (csidl >= 0) (*folders)[csidl] = data;
  };
  std::vector<StringValue> expandable;
  for (auto& value : ReadStringValues(key)) {
    // Such names are the shell's private bookkeeping, not folders.
    if (!value.name.empty() && (value.name[0] == L'!' || value.name[0] == L'{')) continue;
    if (value.type == REG_EXPAND_SZ) {
      expandable.push_back(std::move(value));
      continue;
    }
    store(value.name, value.data);
  }
  for (const auto& value : expandable) {
    std::wstring expanded;
    ExpandWithMap(value.data, &expanded, *names);
    store(value.name, expanded);
  }
  return true;
}

bool ReadSystemEnvironment(NameMap* environment) {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSessionEnvironment, KEY_READ, base::RegView::kDefault) !=
      ERROR_SUCCESS)
    return false;
  std::vector<StringValue> expandable;
  for (auto& value : ReadStringValues(key)) {
    if (value.type == REG_EXPAND_SZ) {
      expandable.push_back(std::move(value));
    } else {
      (*environment)[value.name] = value.data;
    }
  }
  for (const auto& value : expandable) {
    std::wstring expanded;
    ExpandWithMap(value.data, &expanded, *environment);
    (*environment)[value.name] = expanded;
  }
  return true;
}

}  // namespace system_info
