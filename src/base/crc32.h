// CRC-32 (the polynomial 0xEDB88320 of zip and 7z archives) over bytes and open files.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace base {

// Continues `crc` (0 for a fresh start) over `size` bytes.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

// The CRC-32 of everything in the open file `file`, read from its start. False when a
// read fails.
bool Crc32OfOpenFile(HANDLE file, uint32_t* crc);

}  // namespace base
