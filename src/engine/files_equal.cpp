/*
 * Compares the sizes of two files first and then their bytes, block by block. Whatever cannot be
 * opened, measured or read counts as different, so DeployFile then schedules a replacement instead
 * of keeping a file it could not compare.
 */
#include "engine/files_equal.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "base/scoped_handle.h"

namespace engine {
namespace {

constexpr DWORD kBlock = 0x100000;

base::UniqueFileHandle OpenForCompare(const std::wstring& path) {
  // Sharing for reading only keeps writers out while the comparison runs; a file already open for
  // writing cannot be opened here and so counts as different.
  return base::UniqueFileHandle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool FilesEqual(const std::wstring& a, const std::wstring& b) {
  base::UniqueFileHandle file_a = OpenForCompare(a);
  if (!file_a) return false;
  base::UniqueFileHandle file_b = OpenForCompare(b);
  if (!file_b) return false;

  const DWORD size = ::GetFileSize(file_a.get(), nullptr);
  if (size == 0 || size == INVALID_FILE_SIZE) return false;
  if (::GetFileSize(file_b.get(), nullptr) != size) return false;

  std::vector<unsigned char> block_a(kBlock), block_b(kBlock);
  DWORD compared = 0;
  while (compared < size) {
    DWORD read_a = 0, read_b = 0;
    if (!::ReadFile(file_a.get(), block_a.data(), kBlock, &read_a, nullptr)) return false;
    if (!::ReadFile(file_b.get(), block_b.data(), kBlock, &read_b, nullptr)) return false;
    // A read of zero bytes before the end would otherwise keep the loop running for ever.
    if (read_a == 0 || read_a != read_b) return false;
    if (std::memcmp(block_a.data(), block_b.data(), read_a) != 0) return false;
    // A file of 0x280000 bytes takes three rounds: two full blocks and one of 0x80000, which is
    // short but brings `compared` up to `size`.
    compared += read_a;
    // A short block before the end means the file shrank while it was read.
    if (read_a < kBlock && compared < size) return false;
  }
  return compared == size;
}

}  // namespace engine
