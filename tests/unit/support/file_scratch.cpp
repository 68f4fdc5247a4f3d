/*
 * Writes, reads and lists files for tests, and finds the folder of the running test program.
 */
#include "support/file_scratch.h"

#include "base/files.h"
#include "base/scoped_handle.h"

namespace file_test {

void WriteText(const std::wstring& path, const std::string& text) {
  base::WriteFileBytes(path, text.data(), text.size());
}

std::string ReadText(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  if (!base::ReadFileBytes(path, &bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::wstring> ListFiles(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  base::UniqueFindHandle find(::FindFirstFileW(base::JoinPath(folder, pattern).c_str(), &data));
  if (!find) return names;
  // FindFirstFileW has already filled in the first match, so its name is stored before the next is
  // asked for. Folders that match are listed too, with "." and ".." under a pattern like "*".
  do {
    names.push_back(data.cFileName);
  } while (::FindNextFileW(find.get(), &data));
  return names;
}

std::wstring TestProgramFolder() { return base::FolderOf(base::ModulePath()); }

}  // namespace file_test
