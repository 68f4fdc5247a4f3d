// The product's entry in the list of installed programs.
#pragma once

#include <string>

namespace engine {

// What the entry shows; `display_version` is left out when empty.
struct UninstallEntry {
  std::wstring install_dir;
  std::wstring title;
  std::wstring publisher;
  std::wstring display_version;
};

// The entry's key under HKLM; it lives in the 64-bit view on 64-bit Windows.
extern const wchar_t kUninstallKey[];

// Writes the entry's values; false only when the key cannot be opened or created.
bool WriteUninstallEntry(const UninstallEntry& entry);

}  // namespace engine
