// A registry key opened in an explicit view. Every access names its view, so the
// 32-bit and the 64-bit hives are never mixed up by accident. Calls that can fail for a
// reason answer the system's LSTATUS (ERROR_SUCCESS, or why not).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/scoped_handle.h"

namespace base {

enum class RegView : REGSAM {
  kDefault = 0,
  k32 = KEY_WOW64_32KEY,
  k64 = KEY_WOW64_64KEY,
};

// A value as stored: its type and its bytes.
struct RegValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  // The bytes read as UTF-16 text, up to the first zero.
  std::wstring text() const;
};

struct RegNamedValue {
  std::wstring name;
  RegValue value;
};

class RegKey {
 public:
  RegKey() = default;

  // Opens an existing key (ERROR_FILE_NOT_FOUND when it is absent).
  LSTATUS Open(HKEY root, const std::wstring& path, REGSAM access, RegView view = RegView::k32);
  // Opens or creates the key.
  LSTATUS Create(HKEY root, const std::wstring& path, REGSAM access, RegView view = RegView::k32);

  bool valid() const { return key_.valid(); }
  HKEY get() const { return key_.get(); }

  // A REG_SZ or REG_EXPAND_SZ value; with `max_bytes`, a larger value reads as absent.
  std::optional<std::wstring> ReadString(const std::wstring& name, DWORD max_bytes = 0) const;
  std::optional<DWORD> ReadDword(const std::wstring& name) const;
  bool HasValue(const std::wstring& name) const;
  // The value as stored; with `max_bytes`, a larger value answers ERROR_MORE_DATA.
  LSTATUS ReadValue(const std::wstring& name, RegValue* value, DWORD max_bytes = 0) const;

  std::vector<std::wstring> SubKeyNames() const;
  // The names of the key's values, in the order the system lists them.
  std::vector<std::wstring> ValueNames() const;
  // The key's values with their data; a value whose name is longer than `max_name_chars`
  // or whose data is larger than `max_data_bytes` is left out.
  std::vector<RegNamedValue> Values(DWORD max_name_chars, DWORD max_data_bytes) const;
  // How many keys are directly below this one.
  LSTATUS CountSubKeys(DWORD* count) const;

  // A text value with its terminating zero.
  LSTATUS WriteString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
  LSTATUS WriteDword(const std::wstring& name, DWORD value);
  // The bytes as given, of `type` (a text without its terminating zero, a REG_MULTI_SZ list).
  LSTATUS WriteValue(const std::wstring& name, DWORD type, const void* data, DWORD bytes);
  LSTATUS DeleteValue(const std::wstring& name);

 private:
  UniqueRegKey key_;
};

// Removes the key at `path` below `root` with everything below it.
LSTATUS DeleteRegTree(HKEY root, const std::wstring& path);
// Removes the key at `path` when it has no values and no keys below it.
LSTATUS DeleteEmptyRegKey(HKEY root, const std::wstring& path);

// Loads the hive file `file` as `name` below `root` (HKEY_USERS), and unloads it again; the
// caller holds the backup and restore privileges.
LSTATUS LoadRegHive(HKEY root, const std::wstring& name, const std::wstring& file);
LSTATUS UnloadRegHive(HKEY root, const std::wstring& name);

}  // namespace base
