// File and folder helpers over the wide Win32 file API.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace base {

bool PathExists(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
bool IsFile(const std::wstring& path);

// Joins two path pieces with exactly one backslash between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
// The part after the last backslash or slash.
std::wstring FileNameOf(const std::wstring& path);
// Everything before the last backslash or slash (empty when there is none).
std::wstring FolderOf(const std::wstring& path);

// True when every folder on the way to `path` and `path` itself exist and none of them is a
// reparse point (junction, mount point or symbolic link). A junction on the way to a module
// could be re-pointed between its check and its load; the root of the path is not examined.
bool PathFreeOfReparsePoints(const std::wstring& path);

// The full path of this process's executable (empty on failure).
std::wstring ModulePath(HMODULE module = nullptr);

bool ReadFileBytes(const std::wstring& path, std::vector<unsigned char>* out);
// Every byte of a file already open with read access, from its start; false when it is
// larger than `max_size` or cannot be read whole.
bool ReadOpenFileBytes(HANDLE file, size_t max_size, std::vector<unsigned char>* out);
// Creates or truncates the file and writes every byte; false when any byte was not written.
bool WriteFileBytes(const std::wstring& path, const void* data, size_t size);

}  // namespace base
