// Owner of a CryptoAPI provider context (the verify-only context of the RSA provider).
#pragma once

#include <windows.h>
#include <wincrypt.h>

namespace base {

class CryptContext {
 public:
  CryptContext() {
    if (!::CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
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

}  // namespace base
