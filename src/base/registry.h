// A registry key opened in an explicit view. Every access names its view, so the
// 32-bit and the 64-bit hives are never mixed up by accident.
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

class RegKey {
 public:
  RegKey() = default;

  // Opens an existing key; false when it is absent or access is refused.
  bool Open(HKEY root, const std::wstring& path, REGSAM access, RegView view = RegView::k32);
  // Opens or creates the key.
  bool Create(HKEY root, const std::wstring& path, REGSAM access, RegView view = RegView::k32);

  bool valid() const { return key_.valid(); }
  HKEY get() const { return key_.get(); }

  // A REG_SZ or REG_EXPAND_SZ value; with `max_bytes`, a larger value reads as absent.
  std::optional<std::wstring> ReadString(const std::wstring& name, DWORD max_bytes = 0) const;
  std::optional<DWORD> ReadDword(const std::wstring& name) const;
  bool HasValue(const std::wstring& name) const;
  std::vector<std::wstring> SubKeyNames() const;

  bool WriteString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ);
  bool WriteDword(const std::wstring& name, DWORD value);
  bool DeleteValue(const std::wstring& name);

 private:
  UniqueRegKey key_;
};

}  // namespace base
