/*
 * Turns the driver's answer about a process into yes or no, with the last error telling the cases
 * apart.
 */
#include "engine/self_protection_query.h"

#include "system/self_protection_device.h"

namespace engine {

DWORD IsTrustedBySelfProtection(DWORD process_id) {
  return IsTrustedBySelfProtection(process_id, system_info::kSelfProtectionDevice);
}

DWORD IsTrustedBySelfProtection(DWORD process_id, const wchar_t* device_name) {
  // Ids 0 and 4 are the idle and System processes; they are answered without opening the device.
  if (process_id <= 4) {
    ::SetLastError(kTrustSystemProcess);
    return 0;
  }
  switch (system_info::AskSelfProtection(process_id, GENERIC_READ | GENERIC_WRITE, device_name)) {
    case system_info::SelfProtectionAnswer::kNoDriver:
      // Without the driver nothing guards the product, so nothing stands in the way.
      ::SetLastError(kTrustNoDriver);
      return 1;
    case system_info::SelfProtectionAnswer::kTrusted:
      ::SetLastError(0);
      return 1;
    case system_info::SelfProtectionAnswer::kRefused:
      break;
  }
  ::SetLastError(kTrustRefused);
  // Reached for a refusal and for any value without a case above.
  return 0;
}

}  // namespace engine
