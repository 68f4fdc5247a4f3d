#include "base/crc32.h"

#include <array>

namespace base {
namespace {

// Eight tables let the loop take eight bytes per step: the unpacked payload (the whole
// product) is checked once more before it is deployed, so this runs over every byte.
using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;

Crc32Tables MakeTables() {
  Crc32Tables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (value & 1 ? 0xEDB88320u : 0u);
    tables[0][i] = value;
  }
  for (size_t k = 1; k < tables.size(); ++k) {
    for (uint32_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
  }
  return tables;
}

uint32_t LittleEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  static const Crc32Tables t = MakeTables();
  const auto* bytes = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (; size >= 8; bytes += 8, size -= 8) {
    const uint32_t low = LittleEndian32(bytes) ^ crc;
    const uint32_t high = LittleEndian32(bytes + 4);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^
          t[0][high >> 24];
  }
  for (; size > 0; ++bytes, --size) crc = t[0][(crc ^ *bytes) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool Crc32OfOpenFile(HANDLE file, uint32_t* crc) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  // On the stack: a block taken from the heap for each of the product's files costs more
  // than reading them (fresh pages, zeroed, for every file).
  unsigned char block[64 * 1024];
  uint32_t value = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, block, static_cast<DWORD>(sizeof(block)), &got, nullptr))
      return false;
    if (got == 0) break;
    value = Crc32(block, got, value);
  }
  *crc = value;
  return true;
}

}  // namespace base
