/*
 * Reduces the driver's answer to yes or no: only kTrusted counts as vouched, and the one-argument
 * form asks the default device.
 */
#include "integrity/self_protection_vouch.h"

#include "system/self_protection_device.h"

namespace integrity {

bool IsVouchedBySelfProtection(DWORD process_id) {
  return IsVouchedBySelfProtection(process_id, system_info::kSelfProtectionDevice);
}

bool IsVouchedBySelfProtection(DWORD process_id, const wchar_t* device_name) {
  return system_info::AskSelfProtection(process_id, FILE_READ_ATTRIBUTES, device_name) ==
         system_info::SelfProtectionAnswer::kTrusted;
}

}  // namespace integrity
