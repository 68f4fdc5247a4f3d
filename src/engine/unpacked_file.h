// A payload file in the work folder, checked against the archive just before it is
// deployed and held so that it cannot change until it is copied.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/scoped_handle.h"

namespace engine {

// Opens the unpacked file `path` for reading with write and delete sharing refused and
// checks that it holds what the archive packed: data of CRC-32 `crc`, or no data at all
// when the archive gives no CRC (an empty file). Copies made while the handle lives read
// those checked bytes. With `for_move` the handle can also move the file (DELETE access);
// the file can then not be opened by name without delete sharing, so copies and
// comparisons need a handle held without it. Invalid when it cannot be held so or holds
// anything else; the thread's last error then says why (ERROR_CRC: other bytes).
base::UniqueFileHandle HoldUnpackedFile(const std::wstring& path, std::optional<uint32_t> crc,
                                        bool for_move = false);

}  // namespace engine
