// Shared rules of the archive client's file streams.
#pragma once

#include <windows.h>

#include "base/last_error.h"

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

// The handler's seek on an open file (null: closed), with its result codes.
inline HRESULT SeekFile(HANDLE file, INT64 offset, UINT32 origin, UINT64* new_position) noexcept {
  DWORD method = 0;
  if (!SeekOriginToMethod(origin, &method)) return STG_E_INVALIDFUNCTION;
  if (!file) return E_FAIL;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(file, distance, &position, method)) return base::HResultFromLastError();
  if (new_position) *new_position = static_cast<UINT64>(position.QuadPart);
  return S_OK;
}

}  // namespace data
