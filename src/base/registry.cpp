#include "base/registry.h"

#include <shlwapi.h>

#include <utility>

namespace base {

std::wstring RegValue::text() const {
  const auto* chars = reinterpret_cast<const wchar_t*>(data.data());
  const size_t count = data.size() / sizeof(wchar_t);
  return std::wstring(chars, wcsnlen(chars, count));
}

LSTATUS RegKey::Open(HKEY root, const std::wstring& path, REGSAM access, RegView view) {
  HKEY key = nullptr;
  const LSTATUS rc =
      ::RegOpenKeyExW(root, path.c_str(), 0, access | static_cast<REGSAM>(view), &key);
  key_.reset(rc == ERROR_SUCCESS ? key : nullptr);
  return rc;
}

LSTATUS RegKey::Create(HKEY root, const std::wstring& path, REGSAM access, RegView view) {
  HKEY key = nullptr;
  const LSTATUS rc = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0,
                                       access | static_cast<REGSAM>(view), nullptr, &key, nullptr);
  key_.reset(rc == ERROR_SUCCESS ? key : nullptr);
  return rc;
}

std::optional<std::wstring> RegKey::ReadString(const std::wstring& name, DWORD max_bytes) const {
  RegValue value;
  if (ReadValue(name, &value, max_bytes) != ERROR_SUCCESS) return std::nullopt;
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) return std::nullopt;
  return value.text();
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

LSTATUS RegKey::ReadValue(const std::wstring& name, RegValue* value, DWORD max_bytes) const {
  if (!valid()) return ERROR_INVALID_HANDLE;
  DWORD type = 0, bytes = 0;
  LSTATUS rc = ::RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, nullptr, &bytes);
  if (rc != ERROR_SUCCESS) return rc;
  if (max_bytes != 0 && bytes > max_bytes) return ERROR_MORE_DATA;
  // Room for a terminating zero the value may lack; the value may also grow meanwhile.
  std::vector<BYTE> data(bytes + sizeof(wchar_t));
  bytes = static_cast<DWORD>(data.size());
  rc = ::RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type, data.data(), &bytes);
  if (rc != ERROR_SUCCESS) return rc;
  if (max_bytes != 0 && bytes > max_bytes) return ERROR_MORE_DATA;
  data.resize(bytes);
  value->type = type;
  value->data = std::move(data);
  return ERROR_SUCCESS;
}

std::vector<std::wstring> RegKey::SubKeyNames() const {
  std::vector<std::wstring> names;
  if (!valid()) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    DWORD len = 256;
    LSTATUS rc = ::RegEnumKeyExW(key_.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) break;
    names.emplace_back(name, len);
  }
  return names;
}

std::vector<std::wstring> RegKey::ValueNames() const {
  std::vector<std::wstring> names;
  if (!valid()) return names;
  std::vector<wchar_t> name(16384);
  for (DWORD i = 0;; ++i) {
    DWORD length = static_cast<DWORD>(name.size());
    const LSTATUS rc = ::RegEnumValueW(key_.get(), i, name.data(), &length, nullptr, nullptr,
                                       nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    names.emplace_back(name.data(), length);
  }
  return names;
}

std::vector<RegNamedValue> RegKey::Values(DWORD max_name_chars, DWORD max_data_bytes) const {
  std::vector<RegNamedValue> values;
  if (!valid()) return values;
  std::vector<wchar_t> name(max_name_chars + 1);
  std::vector<BYTE> data(max_data_bytes + sizeof(wchar_t));
  for (DWORD i = 0;; ++i) {
    DWORD name_length = max_name_chars + 1;
    DWORD data_size = max_data_bytes;
    DWORD type = 0;
    const LSTATUS rc = ::RegEnumValueW(key_.get(), i, name.data(), &name_length, nullptr, &type,
                                       data.data(), &data_size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || name_length > max_name_chars) continue;
    RegNamedValue value;
    value.name.assign(name.data(), name_length);
    value.value.type = type;
    value.value.data.assign(data.begin(), data.begin() + data_size);
    values.push_back(std::move(value));
  }
  return values;
}

LSTATUS RegKey::CountSubKeys(DWORD* count) const {
  *count = 0;
  if (!valid()) return ERROR_INVALID_HANDLE;
  return ::RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, count, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegKey::WriteString(const std::wstring& name, const std::wstring& value, DWORD type) {
  return WriteValue(name, type, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS RegKey::WriteDword(const std::wstring& name, DWORD value) {
  return WriteValue(name, REG_DWORD, &value, sizeof(value));
}

LSTATUS RegKey::WriteValue(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
  if (!valid()) return ERROR_INVALID_HANDLE;
  return ::RegSetValueExW(key_.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data),
                          bytes);
}

LSTATUS RegKey::DeleteValue(const std::wstring& name) {
  if (!valid()) return ERROR_INVALID_HANDLE;
  return ::RegDeleteValueW(key_.get(), name.c_str());
}

LSTATUS DeleteRegTree(HKEY root, const std::wstring& path) {
  return static_cast<LSTATUS>(::SHDeleteKeyW(root, path.c_str()));
}

LSTATUS DeleteEmptyRegKey(HKEY root, const std::wstring& path) {
  return static_cast<LSTATUS>(::SHDeleteEmptyKeyW(root, path.c_str()));
}

LSTATUS LoadRegHive(HKEY root, const std::wstring& name, const std::wstring& file) {
  return ::RegLoadKeyW(root, name.c_str(), file.c_str());
}

LSTATUS UnloadRegHive(HKEY root, const std::wstring& name) {
  return ::RegUnLoadKeyW(root, name.c_str());
}

}  // namespace base
