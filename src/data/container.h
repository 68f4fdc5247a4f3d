// The "amzl" container: an LZMA-compressed file with its size and MD5 digest, and the
// writer through which every embedded resource reaches the disk.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace data {

// 0 when the bytes start a container the reader understands; 101 too short or wrong
// magic, 102 version above 1.
int IsContainer(const void* data, size_t size);

// Unpacks a container into a file; 0 on success, 100..108 as described in container.cpp.
int UnpackToFile(const void* data, size_t size, const std::wstring& output_path);

// Writes resource `id` of type `type` from `module` (null: the executable) to
// `output_path`: unpacked when it is a sound container, byte for byte otherwise.
bool WriteResourceToFile(const wchar_t* type, int id, const std::wstring& output_path,
                         HMODULE module = nullptr);

// The same for bytes already in memory: replaces `output_path` with the unpacked
// container, or with the bytes themselves when they are no sound container.
bool WriteResourceBytesToFile(const void* data, size_t size, const std::wstring& output_path);

}  // namespace data
