// The identifier's hash. It is MD5 finalised a second time on the same state, so it needs
// the block function itself: the digest interfaces of the system's crypto providers only
// hand out whole digests.
#include "system/machine_id.h"

// MD5_Transform is only reachable through the low-level MD5 interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

#include <cstdint>
#include <cstring>

namespace system_info {
namespace {

// Only what fits a 260-byte text buffer enters the hash.
constexpr size_t kHashedCharacters = 259;

void PutLittleEndian64(uint64_t value, unsigned char* out) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutLittleEndian32(MD5_LONG value, unsigned char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::string MachineIdHash(const std::string& identity) {
  std::string text = identity.substr(0, kHashedCharacters);
  text.resize(std::strlen(text.c_str()));
  const size_t length = text.size();

  // The standard run: the text, one 0x80 byte and zeros up to 56 modulo 64, the bit length.
  const size_t padding = 64 - (length + 8) % 64;
  std::string message = text;
  message += '\x80';
  message.append(padding - 1, '\0');
  unsigned char bits[8];
  PutLittleEndian64(static_cast<uint64_t>(length) * 8, bits);
  message.append(reinterpret_cast<const char*>(bits), 8);

  MD5_CTX context;
  MD5_Init(&context);
  MD5_Update(&context, message.data(), message.size());

  // The second finalisation: the last block's first 56 bytes are padded once more, then
  // a block of zeros carrying the length counted so far, padding included.
  unsigned char block[MD5_CBLOCK];
  std::memcpy(block, message.data() + message.size() - MD5_CBLOCK, 56);
  block[56] = 0x80;
  std::memset(block + 57, 0, 7);
  MD5_Transform(&context, block);
  std::memset(block, 0, 56);
  PutLittleEndian64(static_cast<uint64_t>(length + padding) * 8, block + 56);
  MD5_Transform(&context, block);

  unsigned char digest[MD5_DIGEST_LENGTH];
  PutLittleEndian32(context.A, digest);
  PutLittleEndian32(context.B, digest + 4);
  PutLittleEndian32(context.C, digest + 8);
  PutLittleEndian32(context.D, digest + 12);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : digest) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

}  // namespace system_info
