/*
 * Verifies a signature by hashing the pieces in order through CryptoAPI and checking the digest
 * against the imported public key. Any failed step gives false, the same answer as a wrong
 * signature.
 */
#include "integrity/rsa_signature.h"

#include <algorithm>

#include "base/crypt_context.h"

namespace integrity {

bool VerifyRsaSignature(const unsigned char* public_key, size_t public_key_size, ALG_ID algorithm,
                        const std::vector<DataPiece>& pieces, const unsigned char* signature,
                        size_t signature_size) {
  if (!signature || signature_size == 0 || signature_size > 0x10000) return false;
  // The AES provider is the one that knows SHA-256 (Windows XP SP3 and later).
  const base::UniqueCryptProvider provider = base::AcquireVerifyContext(PROV_RSA_AES);
  // Key and hash are declared after the provider, so they are destroyed before it.
  const base::UniqueCryptKey key =
      base::ImportCryptKey(provider.get(), public_key, public_key_size);
  const base::UniqueCryptHash hash = base::CreateCryptHash(provider.get(), algorithm);
  if (!key || !hash) return false;
  for (const DataPiece& piece : pieces) {
    size_t left = piece.size;
    const unsigned char* at = piece.data;
    while (left > 0) {
      // CryptHashData takes a DWORD length, so large pieces go in parts: 0xA0000000 bytes become
      // two chunks of 0x40000000 and one of 0x20000000.
      const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
      if (!::CryptHashData(hash.get(), at, chunk, 0)) return false;
      at += chunk;
      left -= chunk;
    }
  }
  // CryptoAPI takes the signature least significant byte first.
  std::vector<unsigned char> reversed(signature, signature + signature_size);
  std::reverse(reversed.begin(), reversed.end());
  return ::CryptVerifySignatureW(hash.get(), reversed.data(), static_cast<DWORD>(reversed.size()),
                                 key.get(), nullptr, 0) != FALSE;
}

}  // namespace integrity
