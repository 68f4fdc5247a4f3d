// The product's self-protection driver and its one question: does it trust a process?
#pragma once

#include <windows.h>

namespace system_info {

constexpr wchar_t kSelfProtectionDevice[] = L"\\\\.\\TovrenSelfProtection";
constexpr DWORD kTrustQueryCode = 0x22204C;

enum class SelfProtectionAnswer {
  kNoDriver,  // the device cannot be opened with the access asked for
  kTrusted,
  kRefused,  // the driver said no, or did not answer
};

// Opens `device` with `access` and asks whether it trusts `process_id`. The stop of the
// product asks for read/write access; a vouch for a module asks only to read attributes.
SelfProtectionAnswer AskSelfProtection(DWORD process_id, DWORD access,
                                       const wchar_t* device = kSelfProtectionDevice);

}  // namespace system_info
