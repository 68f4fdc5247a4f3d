#include "engine/unpacked_file.h"

#include <windows.h>

#include "base/crc32.h"

namespace engine {

base::UniqueFileHandle HoldUnpackedFile(const std::wstring& path, std::optional<uint32_t> crc) {
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  if (!crc) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart != 0) return {};
    return file;
  }
  uint32_t found = 0;
  if (!base::Crc32OfOpenFile(file.get(), &found) || found != *crc) return {};
  return file;
}

}  // namespace engine
