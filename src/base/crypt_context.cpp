/*
 * Acquires one verify-only provider context on the first call and keeps it; a failure is not
 * retried.
 */
#include "base/crypt_context.h"

namespace base {

void KeepCryptProviderLoaded() {
  static const UniqueCryptProvider kept = [] {
    HCRYPTPROV handle = 0;
    if (!::CryptAcquireContextW(&handle, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
      return UniqueCryptProvider();
    return UniqueCryptProvider(handle);
  }();
}

}  // namespace base
