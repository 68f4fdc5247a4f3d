/*
 * Reads and writes registry values through one owned key handle. Open or Create has to succeed
 * first; each replaces the key held before, and a failed attempt leaves the object empty. On an
 * empty object reads return nothing and writes return false, so callers may skip checking valid().
 */
#include "base/registry.h"

namespace base {

bool RegKey::Open(HKEY root, const std::wstring& path, REGSAM access, RegView view) {
  HKEY key = nullptr;
  // The view travels as a flag inside the access mask, so it is fixed for as long as this handle
  // is open.
  LONG rc = ::RegOpenKeyExW(root, path.c_str(), 0, access | static_cast<REGSAM>(view), &key);
  key_.reset(rc == ERROR_SUCCESS ? key : nullptr);
  return rc == ERROR_SUCCESS;
}

bool RegKey::Create(HKEY root, const std::wstring& path, REGSAM access, RegView view) {
  HKEY key = nullptr;
  LONG rc = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, access | static_cast<REGSAM>(view),
                              nullptr, &key, nullptr);
  key_.reset(rc == ERROR_SUCCESS ? key : nullptr);
  return rc == ERROR_SUCCESS;
}

std::optional<std::wstring> RegKey::ReadString(const std::wstring& name, DWORD max_bytes) const {
  if (!valid()) return std::nullopt;
  DWORD type = 0, bytes = 0;
  if (::RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  if (max_bytes != 0 && bytes > max_bytes) return std::nullopt;
  // Stored text need not end in a null, so one spare character is added: 6 bytes give room for 4
  // characters. If the value outgrows this buffer before the second query, it reads as absent.
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(&value[0]), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  // Cuts at the first null, which drops both the stored terminator and the spare character.
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

std::optional<DWORD> RegKey::ReadDword(const std::wstring& name) const {
  if (!valid()) return std::nullopt;
  DWORD type = 0, value = 0, bytes = sizeof(value);
  // Data longer than four bytes already fails the query; the type test then rejects short values
  // of other types.
  if (::RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &bytes) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

bool RegKey::HasValue(const std::wstring& name) const {
  return valid() && ::RegQueryValueExW(key_.get(), name.c_str(), nullptr, nullptr, nullptr,
                                       nullptr) == ERROR_SUCCESS;
}

std::vector<std::wstring> RegKey::SubKeyNames() const {
  std::vector<std::wstring> names;
  if (!valid()) return names;
  for (DWORD i = 0;; ++i) {
    // Key names have at most 255 characters, which leaves one place for the null.
    wchar_t name[256];
    DWORD len = 256;
    LONG rc = ::RegEnumKeyExW(key_.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;
    // The normal end of the list and a real error both stop here, and the names gathered so far
    // are returned.
    if (rc != ERROR_SUCCESS) break;
    names.emplace_back(name, len);
  }
  return names;
}

bool RegKey::WriteString(const std::wstring& name, const std::wstring& value, DWORD type) {
  // The size is in bytes and includes the null: "ab" is stored as 6 bytes.
  return valid() && ::RegSetValueExW(key_.get(), name.c_str(), 0, type,
                                     reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
                        ERROR_SUCCESS;
}

bool RegKey::WriteDword(const std::wstring& name, DWORD value) {
  return valid() &&
         ::RegSetValueExW(key_.get(), name.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
}

bool RegKey::DeleteValue(const std::wstring& name) {
  return valid() && ::RegDeleteValueW(key_.get(), name.c_str()) == ERROR_SUCCESS;
}

}  // namespace base
