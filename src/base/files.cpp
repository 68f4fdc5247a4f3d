/*
 * Tests, splits and joins paths, and moves whole files between disk and memory. The tests ask the
 * file system afresh on each call, while joining and splitting work on the text alone.
 * ReadFileBytes opens a file and passes the handle to ReadOpenFileBytes, which checks the size
 * before it allocates. PathFreeOfReparsePoints gets the end of the root from AfterRoot and then
 * checks one longer prefix after another.
 */
#include "base/files.h"

#include <algorithm>
#include <new>

#include "base/scoped_handle.h"

namespace base {

bool PathExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  std::wstring out = folder;
  if (out.back() != L'\\' && out.back() != L'/') out += L'\\';
  // Leading separators of the name are dropped, so "C:\a\" and "\b" give "C:\a\b".
  size_t start = 0;
  while (start < name.size() && (name[start] == L'\\' || name[start] == L'/')) ++start;
  out.append(name, start, std::wstring::npos);
  return out;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  // The separator itself is cut off too: "C:\a\b.txt" gives "C:\a".
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring ModulePath(HMODULE module) {
  wchar_t buffer[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(module, buffer, MAX_PATH);
  // A path that does not fit is cut and reported with the buffer's full size, so that count means
  // failure.
  if (n == 0 || n >= MAX_PATH) return {};
  return std::wstring(buffer, n);
}

bool ReadFileBytes(const std::wstring& path, std::vector<unsigned char>* out) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && ReadOpenFileBytes(file.get(), 0x7FFFFFFF, out);
}

bool ReadOpenFileBytes(HANDLE file, size_t max_size, std::vector<unsigned char>* out) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > max_size)
    return false;
  LARGE_INTEGER start{};
  // The caller may have moved the file pointer already, and the size covers the file from its
  // first byte.
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  try {
    out->resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < out->size()) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out->size() - done, 1 << 20));
    DWORD got = 0;
    // Reading zero bytes here means the file became shorter after it was measured; without this
    // test the loop would never end.
    if (!::ReadFile(file, out->data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

bool WriteFileBytes(const std::wstring& path, const void* data, size_t size) {
  UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // Pieces of at most 1 MiB keep the count within a DWORD: 2.5 MiB goes out as 1, 1 and 0.5. A
    // failure midway leaves the earlier pieces in the file.
    DWORD chunk = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(file.get(), bytes, chunk, &written, nullptr) || written != chunk) return false;
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

namespace {

// Where the part after the root starts: after "X:\" or after "\\server\share\".
size_t AfterRoot(const std::wstring& path) {
  // "C:\x" gives 3. For "\\srv\pub\x" the server ends at 5 and the share at 9, which gives 10. The
  // result npos means no supported root was found.
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.compare(0, 2, L"\\\\") == 0) {
    size_t server_end = path.find(L'\\', 2);
    if (server_end == std::wstring::npos) return std::wstring::npos;
    size_t share_end = path.find(L'\\', server_end + 1);
    return share_end == std::wstring::npos ? std::wstring::npos : share_end + 1;
  }
  return std::wstring::npos;
}

}  // namespace

bool PathFreeOfReparsePoints(const std::wstring& path) {
  wchar_t full[MAX_PATH * 2];
  const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
  // When the buffer is too small the call returns the size it needs, so a large result means the
  // buffer holds no usable path.
  if (length == 0 || length >= MAX_PATH * 2) return false;
  std::wstring full_path(full, length);
  while (full_path.size() > 3 && full_path.back() == L'\\') full_path.pop_back();
  size_t position = AfterRoot(full_path);
  if (position == std::wstring::npos) return false;
  while (position < full_path.size()) {
    size_t end = full_path.find(L'\\', position);
    if (end == std::wstring::npos) end = full_path.size();
    // For "C:\a\b" this asks about "C:\a" and then "C:\a\b". Testing only the full path would miss
    // a junction among its parents.
    const DWORD attributes = ::GetFileAttributesW(full_path.substr(0, end).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return false;
    position = end + 1;
  }
  return true;
}

}  // namespace base
