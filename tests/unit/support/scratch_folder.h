// Test helpers for file work: a scratch folder that removes itself, and file digests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/md5.h"
#include "base/resources.h"

namespace testing_support {

// Removes `path` and everything below it, read-only entries included.
inline void RemoveTree(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(path.c_str());
}

// Every file below `folder`, as paths relative to it.
inline void ListFiles(const std::wstring& folder, const std::wstring& prefix,
                      std::vector<std::wstring>* out) {
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListFiles(folder + L"\\" + name, prefix + name + L"\\", out);
    else
      out->push_back(prefix + name);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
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
    RemoveTree(path_);
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  ~ScratchFolder() { RemoveTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Without a trailing backslash.
  const std::wstring& path() const { return path_; }
  std::wstring With(const std::wstring& name) const { return path_ + L"\\" + name; }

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
