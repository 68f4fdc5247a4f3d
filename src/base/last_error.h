// The thread's last Win32 error as an HRESULT, for COM callers such as the archive handler.
#pragma once

#include <windows.h>

namespace base {

// A failing call that left no error code still reports a failure.
inline HRESULT HResultFromLastError() noexcept {
  const DWORD code = ::GetLastError();
  if (code == 0) return E_FAIL;
  if (static_cast<LONG>(code) < 0) return static_cast<HRESULT>(code);
  return static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu));
}

}  // namespace base
