// Checks an RSA PKCS #1 v1.5 signature over pieces of data with a public key blob.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstddef>
#include <vector>

namespace integrity {

struct DataPiece {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// True when `signature` (most significant byte first, as signers write it) is the
// signature of the digest (`algorithm`: CALG_SHA_256 or CALG_MD5) of the pieces in order.
bool VerifyRsaSignature(const unsigned char* public_key, size_t public_key_size, ALG_ID algorithm,
                        const std::vector<DataPiece>& pieces, const unsigned char* signature,
                        size_t signature_size);

}  // namespace integrity
