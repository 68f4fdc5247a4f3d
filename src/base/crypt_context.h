// Making the CryptoAPI objects the installer uses, each in its owner from scoped_handle.h:
// a verify-only provider context, an imported key and a hash. Each is empty when the
// system refused it, and one made from an empty provider is empty too.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstddef>

#include "base/scoped_handle.h"

namespace base {

// The provider's libraries are loaded by the first context and unloaded with the last one;
// one context kept for the life of the process saves loading them again for every digest
// and signature check (start-up makes several before its window appears).
void KeepCryptProviderLoaded();

// PROV_RSA_FULL by default; PROV_RSA_AES for SHA-256.
inline UniqueCryptProvider AcquireVerifyContext(DWORD provider_type = PROV_RSA_FULL) {
  KeepCryptProviderLoaded();
  HCRYPTPROV handle = 0;
  if (!::CryptAcquireContextW(&handle, nullptr, nullptr, provider_type, CRYPT_VERIFYCONTEXT))
    return {};
  return UniqueCryptProvider(handle);
}

// A key from a key blob.
inline UniqueCryptKey ImportCryptKey(HCRYPTPROV provider, const unsigned char* blob, size_t size) {
  HCRYPTKEY handle = 0;
  if (!provider || !::CryptImportKey(provider, blob, static_cast<DWORD>(size), 0, 0, &handle))
    return {};
  return UniqueCryptKey(handle);
}

inline UniqueCryptHash CreateCryptHash(HCRYPTPROV provider, ALG_ID algorithm) {
  HCRYPTHASH handle = 0;
  if (!provider || !::CryptCreateHash(provider, algorithm, 0, 0, &handle)) return {};
  return UniqueCryptHash(handle);
}

}  // namespace base
