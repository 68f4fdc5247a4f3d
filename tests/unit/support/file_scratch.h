// File helpers for tests that work on files (the scratch folder is support/scratch_folder.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace file_test {

void WriteText(const std::wstring& path, const std::string& text);
// The file's bytes as text; "<missing>" when it cannot be read.
std::string ReadText(const std::wstring& path);
// Names in `folder` that match `pattern`.
std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& pattern);
// The folder the test program runs from.
std::wstring TestProgramFolder();

}  // namespace file_test
