#include "engine/self_protection_query.h"

#include "base/scoped_handle.h"

namespace engine {

DWORD IsTrustedBySelfProtection(DWORD process_id) {
  return IsTrustedBySelfProtection(process_id, kSelfProtectionDevice);
}

DWORD IsTrustedBySelfProtection(DWORD process_id, const wchar_t* device_name) {
  if (process_id <= 4) {
    ::SetLastError(kTrustSystemProcess);
    return 0;
  }
  base::UniqueFileHandle device(::CreateFileW(device_name, GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  // Without the driver nothing guards the product, so nothing stands in the way.
  if (!device) {
    ::SetLastError(kTrustNoDriver);
    return 1;
  }
  DWORD trusted = 0;
  DWORD returned = 0;
  ::DeviceIoControl(device.get(), kTrustQueryCode, &process_id, sizeof(process_id), &trusted,
                    sizeof(trusted), &returned, nullptr);
  device.reset();
  ::SetLastError(trusted != 0 ? 0 : kTrustRefused);
  return trusted;
}

}  // namespace engine
