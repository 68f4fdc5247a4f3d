// Temporary folders and file helpers for tests that work on files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace file_test {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const;

 private:
  std::wstring path_;
};

void WriteText(const std::wstring& path, const std::string& text);
// The file's bytes as text; "<missing>" when it cannot be read.
std::string ReadText(const std::wstring& path);
// Names in `folder` that match `pattern`.
std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& pattern);
// The folder the test program runs from.
std::wstring TestProgramFolder();

}  // namespace file_test
