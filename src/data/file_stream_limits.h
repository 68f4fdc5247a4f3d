// Shared rules of the archive client's file streams.
#pragma once

#include <windows.h>

namespace data {

// No single read or write asks the system for more than this.
constexpr DWORD kMaxTransferPerCall = 0x400000;

// Maps the handler's seek origin (0 begin, 1 current, 2 end) to the system's; false for
// any other value.
inline bool SeekOriginToMethod(UINT32 origin, DWORD* method) noexcept {
  switch (origin) {
    case 0:
      *method = FILE_BEGIN;
      return true;
    case 1:
      *method = FILE_CURRENT;
      return true;
    case 2:
      *method = FILE_END;
      return true;
    default:
      return false;
  }
}

}  // namespace data
