/*
 * Asks the self-protection driver through one device control call whether it trusts a process, and
 * folds every failure after the device is opened into a refusal.
 */
#include "system/self_protection_device.h"

#include "base/scoped_handle.h"

namespace system_info {

SelfProtectionAnswer AskSelfProtection(DWORD process_id, DWORD access, const wchar_t* device) {
  base::UniqueFileHandle handle(
      ::CreateFileW(device, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr));
  if (!handle) return SelfProtectionAnswer::kNoDriver;
  DWORD trusted = 0;
  DWORD returned = 0;
  const bool answered =
      ::DeviceIoControl(handle.get(), kTrustQueryCode, &process_id, sizeof(process_id), &trusted,
                        sizeof(trusted), &returned, nullptr) &&
      returned == sizeof(trusted);
  return answered && trusted != 0 ? SelfProtectionAnswer::kTrusted : SelfProtectionAnswer::kRefused;
}

}  // namespace system_info
