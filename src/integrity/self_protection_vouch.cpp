#include "integrity/self_protection_vouch.h"

#include "base/scoped_handle.h"
#include "engine/self_protection_query.h"

namespace integrity {

bool IsVouchedBySelfProtection(DWORD process_id) {
  return IsVouchedBySelfProtection(process_id, engine::kSelfProtectionDevice);
}

bool IsVouchedBySelfProtection(DWORD process_id, const wchar_t* device_name) {
  base::UniqueFileHandle device(::CreateFileW(device_name, FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  if (!device) return false;
  DWORD trusted = 0;
  DWORD returned = 0;
  return ::DeviceIoControl(device.get(), engine::kTrustQueryCode, &process_id, sizeof(process_id),
                           &trusted, sizeof(trusted), &returned, nullptr) &&
         returned == sizeof(trusted) && trusted != 0;
}

}  // namespace integrity
