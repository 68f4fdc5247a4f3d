#include "support/file_scratch.h"

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "script/delete_ops.h"

namespace file_test {

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  static int counter = 0;
  path_ = base::JoinPath(temp, base::Format(L"bw_files_%lu_%d", ::GetCurrentProcessId(), ++counter));
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { script::DeleteTree(path_, false); }

std::wstring ScratchFolder::operator/(const std::wstring& name) const {
  return base::JoinPath(path_, name);
}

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
  do {
    names.push_back(data.cFileName);
  } while (::FindNextFileW(find.get(), &data));
  return names;
}

std::wstring TestProgramFolder() { return base::FolderOf(base::ModulePath()); }

}  // namespace file_test
