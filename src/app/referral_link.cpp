/*
 * Packs the machine identifier and the channel into an encrypted query behind a given address.
 * BuildReferralLink decodes the key text, inverts the bytes and imports them as a key, then sends
 * the plain text through Encrypt, Base64Encode and PercentEncode in that order. A failure at any
 * step yields an empty link, so the identifier is not put into a link unencrypted.
 */
#include "app/referral_link.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "base/crypt_context.h"
#include "base/strings.h"

namespace app {
namespace {

constexpr size_t kMaxKeyBytes = 4096;
// Encrypt refuses a key whose block would take more plain text than this, that is, one above 1011
// bytes.
constexpr DWORD kMaxPlainBlock = 1000;

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard alphabet with "=" padding; white space is skipped, anything else refused.
std::optional<std::vector<unsigned char>> Base64Decode(const std::string& text) {
  std::vector<unsigned char> out;
  uint32_t bits = 0;
  int count = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int value = Base64Value(c);
    // Once a "=" was seen, only more "=" or white space may follow.
    if (value < 0 || padding) return std::nullopt;
    // Four characters of 6 bits each fill 24 bits, which leave as three bytes, highest first.
    bits = bits << 6 | static_cast<uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<unsigned char>(bits >> 16));
      out.push_back(static_cast<unsigned char>(bits >> 8));
      out.push_back(static_cast<unsigned char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // One leftover character carries 6 bits, too few for a byte. Two carry 12 and three carry 18, so
  // the lowest 4 or 2 bits are dropped: "TQ==" gives 19 << 6 | 16 = 1232, and 1232 >> 4 = 77, the
  // letter "M". The number of "=" is not checked, so "TQ" decodes alike.
  if (count == 1) return std::nullopt;
  if (count == 2) out.push_back(static_cast<unsigned char>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<unsigned char>(bits >> 10));
    out.push_back(static_cast<unsigned char>(bits >> 2));
  }
  return out;
}

std::string Base64Encode(const std::vector<unsigned char>& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Missing bytes of the last group count as zero bits and their characters become "=": the single
  // byte "M" gives "TQ==".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out += kAlphabet[chunk >> 18 & 63];
    out += kAlphabet[chunk >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[chunk >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

std::wstring PercentEncode(const std::string& text) {
  std::wstring out;
  // The unsigned type keeps bytes above 127 from turning negative, which would print more than two
  // hex digits.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<wchar_t>(c);
    } else {
      // Base64's "+", "/" and "=" end up here too; "+" becomes "%2B", since a query may read a
      // bare plus as a space.
      out += base::Format(L"%%%02X", c);
    }
  }
  return out;
}

// Encrypts in blocks of at most (key block size - 11) bytes, the last one marked final.
std::optional<std::vector<unsigned char>> Encrypt(HCRYPTKEY key, const std::string& plain) {
  // CryptoAPI reports the block length in bits. A 2048-bit RSA key gives 256 bytes and, after the
  // 11 bytes of padding, chunks of 245; a plain text of 300 bytes is then split into 245 and 55
  // and comes out as 512 bytes.
  DWORD block_bits = 0, size = sizeof(block_bits);
  if (!::CryptGetKeyParam(key, KP_BLOCKLEN, reinterpret_cast<BYTE*>(&block_bits), &size, 0))
    return std::nullopt;
  const DWORD block_bytes = block_bits / 8;
  // The lower bound keeps the unsigned subtraction from wrapping and the chunk from being zero,
  // with which the loop below would never advance.
  if (block_bytes <= 11 || block_bytes - 11 > kMaxPlainBlock) return std::nullopt;
  const DWORD chunk = block_bytes - 11;

  std::vector<unsigned char> out;
  for (size_t offset = 0; offset < plain.size(); offset += chunk) {
    const DWORD length = static_cast<DWORD>(std::min<size_t>(chunk, plain.size() - offset));
    const BOOL final = offset + length >= plain.size();
    // CryptEncrypt works in place, so the buffer needs room for the whole encrypted block even
    // when the chunk is short. data_length goes in as the plain length and comes back as the
    // encrypted one.
    std::vector<unsigned char> buffer(block_bytes);
    std::copy(plain.begin() + offset, plain.begin() + offset + length, buffer.begin());
    DWORD data_length = length;
    if (!::CryptEncrypt(key, 0, final, 0, buffer.data(), &data_length, block_bytes))
      return std::nullopt;
    out.insert(out.end(), buffer.begin(), buffer.begin() + data_length);
  }
  return out;
}

}  // namespace

std::wstring BuildReferralLink(const std::wstring& machine_id, const std::wstring& channel,
                               const std::wstring& ref_link, const std::wstring& key) {
  if (machine_id.empty() || channel.empty() || ref_link.empty()) return {};
  const std::string key_text = base::WideToUtf8(key);
  if (key_text.empty()) return {};
  auto blob = Base64Decode(key_text);
  if (!blob || blob->empty() || blob->size() > kMaxKeyBytes) return {};
  for (auto& b : *blob) b = static_cast<unsigned char>(~b);

  // Declared before the key, so the provider is released after the key that belongs to it.
  const base::UniqueCryptProvider provider = base::AcquireVerifyContext();
  const base::UniqueCryptKey public_key =
      base::ImportCryptKey(provider.get(), blob->data(), blob->size());
  if (!public_key) return {};
  const std::string plain = base::WideToUtf8(L"mid=" + machine_id + L"&ch=" + channel);
  auto cipher = Encrypt(public_key.get(), plain);
  if (!cipher) return {};
  return base::Format(L"%s?%s", ref_link.c_str(), PercentEncode(Base64Encode(*cipher)).c_str());
}

}  // namespace app
