/*
 * Finds out whether a folder is writable by really writing to it: the folder is created if needed,
 * then a one-byte probe file is written and deleted.
 */
#include "data/folder_write_check.h"

#include <shlobj.h>
#include <windows.h>

#include "base/files.h"
#include "base/scoped_handle.h"

namespace data {

bool EnsureWritableFolder(const std::wstring& folder) {
  if (!base::IsDirectory(folder)) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (!base::IsDirectory(folder)) return false;
  wchar_t probe[MAX_PATH];
  // With 0 as the number, the call picks an unused name and creates the file itself.
  if (!::GetTempFileNameW(folder.c_str(), L"bw", 0, probe)) return false;
  bool written = false;
  {
    // The inner block closes this unshared handle first; while it is open, the deletion below
    // would fail.
    base::UniqueFileHandle file(::CreateFileW(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_TEMPORARY, nullptr));
    DWORD count = 0;
    written = file && ::WriteFile(file.get(), "x", 1, &count, nullptr) && count == 1;
  }
  ::DeleteFileW(probe);
  return written;
}

}  // namespace data
