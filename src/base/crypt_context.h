// Owners of CryptoAPI objects: a verify-only provider context, an imported key and a hash.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstddef>

namespace base {

class CryptContext {
 public:
  // PROV_RSA_FULL by default; PROV_RSA_AES for SHA-256.
  explicit CryptContext(DWORD provider_type = PROV_RSA_FULL) {
    if (!::CryptAcquireContextW(&handle_, nullptr, nullptr, provider_type, CRYPT_VERIFYCONTEXT))
      handle_ = 0;
  }
  ~CryptContext() {
    if (handle_) ::CryptReleaseContext(handle_, 0);
  }
  CryptContext(const CryptContext&) = delete;
  CryptContext& operator=(const CryptContext&) = delete;
  HCRYPTPROV get() const { return handle_; }

 private:
  HCRYPTPROV handle_ = 0;
};

// A key imported from a key blob; empty when the provider refused it.
class CryptKey {
 public:
  CryptKey(HCRYPTPROV provider, const unsigned char* blob, size_t size) {
    if (!provider || !::CryptImportKey(provider, blob, static_cast<DWORD>(size), 0, 0, &handle_))
      handle_ = 0;
  }
  ~CryptKey() {
    if (handle_) ::CryptDestroyKey(handle_);
  }
  CryptKey(const CryptKey&) = delete;
  CryptKey& operator=(const CryptKey&) = delete;
  HCRYPTKEY get() const { return handle_; }

 private:
  HCRYPTKEY handle_ = 0;
};

class CryptHash {
 public:
  CryptHash(HCRYPTPROV provider, ALG_ID algorithm) {
    if (!provider || !::CryptCreateHash(provider, algorithm, 0, 0, &handle_)) handle_ = 0;
  }
  ~CryptHash() {
    if (handle_) ::CryptDestroyHash(handle_);
  }
  CryptHash(const CryptHash&) = delete;
  CryptHash& operator=(const CryptHash&) = delete;
  HCRYPTHASH get() const { return handle_; }

 private:
  HCRYPTHASH handle_ = 0;
};

}  // namespace base
