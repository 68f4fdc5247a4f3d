#include "base/crc32.h"

#include <array>
#include <vector>

namespace base {
namespace {

std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (value & 1 ? 0xEDB88320u : 0u);
    table[i] = value;
  }
  return table;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeTable();
  const auto* bytes = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool Crc32OfOpenFile(HANDLE file, uint32_t* crc) {
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  std::vector<unsigned char> block(1 << 20);
  uint32_t value = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
      return false;
    if (got == 0) break;
    value = Crc32(block.data(), got, value);
  }
  *crc = value;
  return true;
}

}  // namespace base
