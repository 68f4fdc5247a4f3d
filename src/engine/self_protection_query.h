// Asking the product's self-protection driver whether it lets a process touch the
// product.
#pragma once

#include <windows.h>

namespace engine {

// Last-error values that tell the answers apart.
constexpr DWORD kTrustSystemProcess = 0x8000F004;  // ids 0 to 4 are never asked about
constexpr DWORD kTrustNoDriver = 0x8000F005;
constexpr DWORD kTrustRefused = 0x8000F006;

// Non-zero when the driver trusts the process, and also when there is no driver to ask;
// 0 for ids up to 4 and when the driver says no. Sets the last error to 0 or to one of
// the values above.
DWORD IsTrustedBySelfProtection(DWORD process_id);

// The same question put to `device`.
DWORD IsTrustedBySelfProtection(DWORD process_id, const wchar_t* device);

}  // namespace engine
