#include "data/ini_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/resources.h"
#include "base/strings.h"

namespace data {
namespace {

constexpr size_t kMaxResourceBytes = 1000000;

}  // namespace

bool CIniTable::Load(const wchar_t* type, int id) {
  base::ResourceView resource = base::FindResourceBytes(type, id);
  if (!resource.found()) {
    sections_.clear();
    entries_.clear();
    return false;
  }
  return LoadBytes(resource.data, resource.size);
}

bool CIniTable::LoadBytes(const void* data, size_t size) {
  sections_.clear();
  entries_.clear();
  if (!data || size >= kMaxResourceBytes) return false;  // size + 1 must not exceed the limit

  // A zero-filled copy one unit longer than the bytes, so the text is always terminated.
  std::vector<wchar_t> buffer(size + 1, L'\0');
  std::memcpy(buffer.data(), data, size);
  const wchar_t* text = buffer.data();
  if (*text == 0xFEFF) ++text;
  const std::wstring all(text);

  bool header_seen = false;
  std::wstring current;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(L'\n', start);
    std::wstring line;
    if (end == std::wstring::npos) {
      line = all.substr(start);  // the text after the last LF stays as it is
    } else {
      line = base::TrimRightWhite(all.substr(start, end - start));
    }

    size_t close = line.find(L']');
    if (!line.empty() && line[0] == L'[' && close != std::wstring::npos) {
      current = line.substr(1, close - 1);
      // Entries before the first header may already have made the unnamed section, so
      // the list of headers is what decides whether this one is new.
      if (std::find(sections_.begin(), sections_.end(), current) == sections_.end()) {
        sections_.push_back(current);
        entries_[current];
      }
      header_seen = true;
    } else if (size_t equals = line.find(L'='); equals != std::wstring::npos) {
      // Entries before the first header land in the unnamed section, which has no header.
      entries_[current][line.substr(0, equals)] = line.substr(equals + 1);
    }

    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return header_seen;
}

std::wstring CIniTable::GetString(const std::wstring& section, const std::wstring& key) const {
  auto s = entries_.find(section);
  if (s == entries_.end()) return {};
  auto k = s->second.find(key);
  return k == s->second.end() ? std::wstring() : k->second;
}

int CIniTable::GetInt(const std::wstring& section, const std::wstring& key,
                      int default_value) const {
  auto s = entries_.find(section);
  if (s == entries_.end()) return default_value;
  auto k = s->second.find(key);
  return k == s->second.end() ? default_value : base::ParseDecimal(k->second);
}

bool CIniTable::CopySection(const std::wstring& section, IniSection* out) const {
  out->clear();
  auto s = entries_.find(section);
  if (s == entries_.end()) return false;
  *out = s->second;
  return true;
}

bool CIniTable::HasSection(const std::wstring& section) const {
  return entries_.find(section) != entries_.end();
}

bool SectionExists(const wchar_t* type, int id, const std::wstring& section) {
  CIniTable table;
  return table.Load(type, id) && table.HasSection(section);
}

}  // namespace data
