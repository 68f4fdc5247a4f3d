// The thread's last Win32 error as an HRESULT, for COM callers such as the archive handler,
// and the system's text for an error.
#pragma once

#include <windows.h>

#include <string>

namespace base {

// A failing call that left no error code still reports a failure.
inline HRESULT HResultFromLastError() noexcept {
  const DWORD code = ::GetLastError();
  if (code == 0) return E_FAIL;
  if (static_cast<LONG>(code) < 0) return static_cast<HRESULT>(code);
  return static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu));
}

// The system's text for a Windows error or an HRESULT, without its closing line break;
// empty when the system has none.
std::wstring ErrorText(DWORD code);

// `code` as the failure lines show it: a Windows error in decimal ("5"), an HRESULT in
// hexadecimal ("0x80070005").
std::wstring ErrorNumber(DWORD code);

}  // namespace base
