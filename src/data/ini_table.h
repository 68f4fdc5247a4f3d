// Reader of the installer's UTF-16 INI resources (language table, install script).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace data {

using IniSection = std::map<std::wstring, std::wstring>;

class CIniTable {
 public:
  // Parses resource `id` of the string type `type` in the executable; true when at
  // least one section header was found.
  bool Load(const wchar_t* type, int id);
  // Parses UTF-16LE bytes (a leading BOM is skipped) the same way.
  bool LoadBytes(const void* data, size_t size);

  std::wstring GetString(const std::wstring& section, const std::wstring& key) const;
  int GetInt(const std::wstring& section, const std::wstring& key, int default_value) const;
  // Clears `out`; copies the section into it and returns true when it exists.
  bool CopySection(const std::wstring& section, IniSection* out) const;
  bool HasSection(const std::wstring& section) const;
  const std::vector<std::wstring>& Sections() const { return sections_; }

 private:
  std::vector<std::wstring> sections_;
  std::map<std::wstring, IniSection> entries_;
};

// Whether the script resource `id` has a section of that name (parsed afresh).
bool SectionExists(const wchar_t* type, int id, const std::wstring& section);

}  // namespace data
