#include "engine/unpacked_file.h"

#include <windows.h>

#include "base/crc32.h"

namespace engine {

base::UniqueFileHandle HoldUnpackedFile(const std::wstring& path, std::optional<uint32_t> crc,
                                        bool for_move) {
  const DWORD access = GENERIC_READ | (for_move ? DELETE : 0);
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {};
  if (!crc) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return {};
    if (size.QuadPart == 0) return file;
  } else {
    uint32_t found = 0;
    if (!base::Crc32OfOpenFile(file.get(), &found)) return {};
    if (found == *crc) return file;
  }
  ::SetLastError(ERROR_CRC);
  return {};
}

}  // namespace engine
