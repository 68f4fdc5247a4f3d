// The product's web links and statistics addresses, read from the string resources of the
// link file that the installed product carries for its current language.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "base/scoped_handle.h"

namespace report {

class UrlTable {
 public:
  static constexpr size_t kSlotCount = 73;
  // The slots the installer itself uses; the others are kept for the shared table.
  static constexpr size_t kResourceFile = 3;
  static constexpr size_t kResourceFolder = 4;
  static constexpr size_t kInstallPage = 7;
  static constexpr size_t kUpgradePage = 9;
  static constexpr size_t kBase = 17;
  static constexpr size_t kDownloadPage = 35;

  // The built-in addresses, used while the link file gives none.
  static std::wstring DefaultBase();
  static std::wstring DefaultDownloadPage();

  // Reads the link file of the product in `product_folder` (found through its language
  // module, else in i18n\default). True when the file was read and gave a base address;
  // when it could not be read (missing or not the maker's) the slots stay as they were.
  bool Load(const std::wstring& product_folder);

  // Fills every slot from the link file's strings; a missing string reads as empty.
  void Fill(const std::function<std::wstring(UINT id)>& string_of);

  const std::wstring& operator[](size_t slot) const { return slots_[slot]; }

 private:
  // The language module's resource folder (no trailing backslash), or empty.
  std::wstring LanguageResourceFolder(const std::wstring& product_folder);

  std::array<std::wstring, kSlotCount> slots_;
  // Loaded once and kept: the product's own code may still run in it.
  base::UniqueModule language_module_;
};

}  // namespace report
