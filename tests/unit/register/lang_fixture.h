// The process-wide language configuration set up for one registration test, and a read
// of raw value sizes (scratch keys are support/scratch_key.h's).
#pragma once

#include <windows.h>

#include <string>

#include "base/registry.h"

namespace register_test {

// Loads a two-language table (en, de) into data::LangConfig(), selects `language` and
// the install folder, and resets the run flags; everything is reset at the end.
class LangFixture {
 public:
  LangFixture(const std::wstring& install_dir, const std::wstring& language, bool installed);
  ~LangFixture();
  LangFixture(const LangFixture&) = delete;
  LangFixture& operator=(const LangFixture&) = delete;
};

// The raw size in bytes and type of a value; 0 size when absent.
DWORD ValueSize(HKEY root, const std::wstring& path, const std::wstring& name, base::RegView view,
                DWORD* type = nullptr);

}  // namespace register_test
