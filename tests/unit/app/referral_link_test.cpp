/*
 * Checks app::BuildReferralLink by undoing its work. KeyPair makes an RSA key and writes the
 * public half in the form the function expects, QueryCipher takes the encrypted bytes back out of
 * the link, and Decrypt turns them into text that can be compared. The remaining tests expect an
 * empty link when an input is missing or the key cannot be used.
 */
#include "app/referral_link.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings.h"

namespace {

// A throw-away RSA key pair; the link is built with its public half and read back with
// the private one, as the receiving site would.
class KeyPair {
 public:
  // CRYPT_VERIFYCONTEXT keeps the keys out of any stored key container, and CryptGenKey takes the
  // key length from the upper 16 bits of its flags. Calls are not checked here, so a failure shows
  // up later in the tests.
  explicit KeyPair(DWORD bits) {
    ::CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
    ::CryptGenKey(provider_, AT_KEYEXCHANGE, (bits << 16) | CRYPT_EXPORTABLE, &key_);
  }
  ~KeyPair() {
    // The key goes first because it belongs to the provider, which must still be open at that
    // point.
    if (key_) ::CryptDestroyKey(key_);
    if (provider_) ::CryptReleaseContext(provider_, 0);
  }

  // The public key as the language table carries it.
  std::wstring TableKey() const {
    // The first export has no buffer and just reports the size; the second fills the blob.
    DWORD size = 0;
    ::CryptExportKey(key_, 0, PUBLICKEYBLOB, 0, nullptr, &size);
    std::vector<BYTE> blob(size);
    ::CryptExportKey(key_, 0, PUBLICKEYBLOB, 0, blob.data(), &size);
    // The table form holds the blob with every bit inverted, and Base64 is applied after that.
    for (auto& b : blob) b = static_cast<BYTE>(~b);
    DWORD chars = 0;
    ::CryptBinaryToStringA(blob.data(), size, CRYPT_STRING_BASE64, nullptr, &chars);
    std::string text(chars, '\0');
    ::CryptBinaryToStringA(blob.data(), size, CRYPT_STRING_BASE64, &text[0], &chars);
    return base::Utf8ToWide(text.c_str());
  }

  // Takes the cipher by value because CryptDecrypt overwrites its buffer in place. An RSA key's
  // block is as long as its modulus, so 1024 bits give steps of 128 bytes, and each step yields
  // its shorter plain text in length.
  std::string Decrypt(std::vector<BYTE> cipher) const {
    DWORD block_bits = 0, size = sizeof(block_bits);
    ::CryptGetKeyParam(key_, KP_BLOCKLEN, reinterpret_cast<BYTE*>(&block_bits), &size, 0);
    const size_t block = block_bits / 8;
    std::string plain;
    for (size_t offset = 0; offset < cipher.size(); offset += block) {
      DWORD length = static_cast<DWORD>(block);
      // True for the last block, which tells CryptDecrypt to finish the message.
      BOOL final = offset + block >= cipher.size();
      if (!::CryptDecrypt(key_, 0, final, 0, cipher.data() + offset, &length)) return "<fail>";
      plain.append(reinterpret_cast<char*>(cipher.data() + offset), length);
    }
    return plain;
  }

 private:
  HCRYPTPROV provider_ = 0;
  HCRYPTKEY key_ = 0;
};

// Reverses the link's outer layers: checks that it starts with the address and a question mark,
// undoes the percent escapes, then decodes the Base64 text to bytes.
std::vector<BYTE> QueryCipher(const std::wstring& link, const std::wstring& address) {
  EXPECT_EQ(link.compare(0, address.size() + 1, address + L"?"), 0) << base::WideToUtf8(link);
  std::string encoded;
  for (size_t i = address.size() + 1; i < link.size(); ++i) {
    if (link[i] == L'%') {
      encoded += static_cast<char>(std::stoi(base::WideToUtf8(link.substr(i + 1, 2)), nullptr, 16));
      // Together with the loop's own step this passes all three characters of an escape such as
      // %2B.
      i += 2;
    } else {
      EXPECT_TRUE(iswalnum(link[i])) << "unescaped character in the query";
      encoded += static_cast<char>(link[i]);
    }
  }
  DWORD size = 0;
  ::CryptStringToBinaryA(encoded.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr);
  std::vector<BYTE> cipher(size);
  ::CryptStringToBinaryA(encoded.c_str(), 0, CRYPT_STRING_BASE64, cipher.data(), &size, nullptr,
                         nullptr);
  return cipher;
}

const wchar_t kAddress[] = L"http://ref.brightwall.example/r";

TEST(ReferralLink, CarriesTheEncryptedMachineAndChannel) {
  KeyPair keys(1024);
  std::wstring link = app::BuildReferralLink(L"0123abcd", L"RU.3001.1001", kAddress, keys.TableKey());
  EXPECT_EQ(keys.Decrypt(QueryCipher(link, kAddress)), "mid=0123abcd&ch=RU.3001.1001");
}

TEST(ReferralLink, LongTextIsEncryptedInSeveralBlocks) {
  KeyPair keys(512);  // 53 plain bytes per block
  const std::wstring channel(150, L'C');
  std::wstring link = app::BuildReferralLink(L"mid", channel, kAddress, keys.TableKey());
  auto cipher = QueryCipher(link, kAddress);
  // The text is 11 characters of "mid=mid&ch=" plus 150, so 161 bytes. Three blocks hold 159, a
  // fourth takes the last two, and each becomes 64 bytes of cipher.
  EXPECT_EQ(cipher.size(), 4u * 64u);
  EXPECT_EQ(keys.Decrypt(cipher), "mid=mid&ch=" + std::string(150, 'C'));
}

TEST(ReferralLink, IsEmptyWithoutAnyOfItsInputs) {
  KeyPair keys(1024);
  const std::wstring key = keys.TableKey();
  EXPECT_EQ(app::BuildReferralLink(L"", L"RU", kAddress, key), L"");
  EXPECT_EQ(app::BuildReferralLink(L"m", L"", kAddress, key), L"");
  EXPECT_EQ(app::BuildReferralLink(L"m", L"RU", L"", key), L"");
  EXPECT_EQ(app::BuildReferralLink(L"m", L"RU", kAddress, L""), L"");
}

// The last key is refused for its size: 5476 Base64 characters stand for 5476 / 4 * 3 = 4107
// bytes.
TEST(ReferralLink, IsEmptyForAnUnusableKey) {
  EXPECT_EQ(app::BuildReferralLink(L"m", L"RU", kAddress, L"not*base64"), L"");
  EXPECT_EQ(app::BuildReferralLink(L"m", L"RU", kAddress, L"AAAAAAAA"), L"");  // not a key blob
  // More than 4096 decoded bytes.
  EXPECT_EQ(app::BuildReferralLink(L"m", L"RU", kAddress, std::wstring(5476, L'A')), L"");
}

}  // namespace
