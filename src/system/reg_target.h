// A registry target named by a script or a table: root, key, value and view.
#pragma once

#include <windows.h>

#include <string>

#include "base/registry.h"

namespace system_info {

// The predefined key of a root name ("HKLM", "HKEY_LOCAL_MACHINE", ...; any letter
// case), or null when the name is not one of the fourteen.
HKEY RootFromName(const std::wstring& name);
// The short name of a predefined key, or empty.
std::wstring NameFromRoot(HKEY root);

struct RegTarget {
  RegTarget(HKEY root_key, std::wstring key_path, std::wstring value_name, bool use64);

  HKEY root;
  std::wstring key;    // used as written
  std::wstring value;  // empty: the key's default value
  base::RegView view;  // the 64-bit view with use64, else the 32-bit one

  // REG_SZ or REG_EXPAND_SZ text as stored, at most 4096 bytes.
  bool ReadString(std::wstring* out) const;
  // Creates the key (and its parents) when needed.
  bool WriteString(const std::wstring& text) const;
  bool WriteDword(DWORD data) const;
  bool DeleteValue() const;
};

// The shared string reader: RegTarget(root, key, value, use64).ReadString(out).
bool ReadRegistryString(HKEY root, const std::wstring& key, const std::wstring& value, bool use64,
                        std::wstring* out);

}  // namespace system_info
