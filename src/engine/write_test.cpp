/*
 * Proves write access by doing it: makes the folder if needed, writes two bytes to a new file and
 * removes it.
 */
#include "engine/write_test.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"

namespace engine {

bool WriteTest(const std::wstring& folder) {
  // The result is ignored because the directory check that follows decides.
  if (!base::IsDirectory(folder)) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (!base::IsDirectory(folder)) return false;

  // The tick count varies the name between runs; a count above 2147483647 prints as negative,
  // which is still a valid file name.
  const std::wstring path =
      base::JoinPath(folder, base::Format(L"writeable_test_%d.dat", static_cast<int>(::GetTickCount())));
  bool written = false;
  {
    base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    const unsigned char bytes[2] = {0xFF, 0xFF};
    DWORD count = 0;
    // A short write counts as failure too.
    written = ::WriteFile(file.get(), bytes, sizeof(bytes), &count, nullptr) && count == sizeof(bytes);
  }
  if (!written) return false;
  ::DeleteFileW(path.c_str());
  return true;
}

}  // namespace engine
