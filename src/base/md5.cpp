/*
 * Feeds a buffer to a CryptoAPI MD5 hash in bounded chunks, reads out the sixteen-byte result, and
 * can spell it as hexadecimal text.
 */
#include "base/md5.h"

#include <windows.h>
#include <wincrypt.h>

#include "base/crypt_context.h"

namespace base {

bool ComputeMd5(const void* data, size_t size, Md5Digest* digest) {
  const UniqueCryptProvider provider = AcquireVerifyContext();
  const UniqueCryptHash hash = CreateCryptHash(provider.get(), CALG_MD5);
  // An empty provider gives an empty hash, so this one test covers both failures.
  if (!hash) return false;
  const auto* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::CryptHashData(hash.get(), bytes, chunk, 0)) return false;
    bytes += chunk;
    size -= chunk;
  }
  DWORD length = static_cast<DWORD>(digest->size());
  return ::CryptGetHashParam(hash.get(), HP_HASHVAL, digest->data(), &length, 0) && length == 16;
}

std::wstring Md5Hex(const Md5Digest& digest) {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring out;
  for (unsigned char b : digest) {
    // The high half goes first, so 0x3F becomes "3f".
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace base
