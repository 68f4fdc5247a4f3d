// Test helpers for file work: a scratch folder that removes itself, and file digests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/md5.h"
#include "base/resources.h"
#include "base/scoped_handle.h"
#include "script/delete_ops.h"

namespace testing_support {

// Every file below `folder`, as paths relative to it.
inline void ListFiles(const std::wstring& folder, const std::wstring& prefix,
                      std::vector<std::wstring>* out) {
  WIN32_FIND_DATAW entry;
  base::UniqueFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!find) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder + L"\\" + name, prefix + name + L"\\", out);
    else
      out->push_back(prefix + name);
  } while (::FindNextFileW(find.get(), &entry));
}

// A fresh, uniquely named folder under the temporary folder; removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    path_ = std::wstring(temp) + L"bw_test_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(++counter);
    script::DeleteTree(path_, false);
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  // Links inside are removed as links, read-only entries too.
  ~ScratchFolder() { script::DeleteTree(path_, false); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Without a trailing backslash.
  const std::wstring& path() const { return path_; }
  std::wstring With(const std::wstring& name) const { return path_ + L"\\" + name; }
  // Writes `bytes` to the relative path `name`, creating the folders on the way.
  std::wstring WriteFile(const std::wstring& name, const std::string& bytes) const {
    const std::wstring full = With(name);
    for (size_t slash = full.find(L'\\', path_.size() + 1); slash != std::wstring::npos;
         slash = full.find(L'\\', slash + 1)) {
      ::CreateDirectoryW(full.substr(0, slash).c_str(), nullptr);
    }
    base::WriteFileBytes(full, bytes.data(), bytes.size());
    return full;
  }

 private:
  std::wstring path_;
};

inline std::vector<unsigned char> ReadBytes(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  if (!base::ReadFileBytes(path, &bytes)) bytes.clear();
  return bytes;
}

inline std::vector<unsigned char> ResourceBytes(int id) {
  base::ResourceView view = base::FindResourceBytes(L"FILE", id);
  return std::vector<unsigned char>(view.data, view.data + view.size);
}

// Lower-case hex MD5 of a file, or "missing".
inline std::wstring FileDigest(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  if (!base::ReadFileBytes(path, &bytes)) return L"missing";
  base::Md5Digest digest;
  if (!base::ComputeMd5(bytes.data(), bytes.size(), &digest)) return L"no digest";
  return base::Md5Hex(digest);
}

inline std::wstring ToWide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

}  // namespace testing_support
