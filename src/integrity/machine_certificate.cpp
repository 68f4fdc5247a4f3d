#include "integrity/machine_certificate.h"

#include <windows.h>

#include <cwchar>
#include <utility>

#include "base/md5.h"
#include "base/registry.h"
#include "integrity/maker_keys.h"
#include "integrity/rsa_signature.h"
#include "system/machine_id.h"

namespace integrity {
namespace {

std::optional<std::vector<unsigned char>> ReadBinary(const base::RegKey& key, const wchar_t* name) {
  base::RegValue value;
  if (key.ReadValue(name, &value) != ERROR_SUCCESS || value.type != REG_BINARY)
    return std::nullopt;
  return std::move(value.data);
}

// "Y-M-D h:m:s" as a local time; nothing when the text is not such a time.
std::optional<ULONGLONG> ParseLocalTime(const std::wstring& text) {
  SYSTEMTIME time{};
  wchar_t rest = 0;
  // The seventh conversion catches trailing text: 2030-1-2 3:4:5 fills six fields and passes,
  // while the same text with an x after it fills seven and is refused.
  if (std::swscanf(text.c_str(), L"%hu-%hu-%hu %hu:%hu:%hu%lc", &time.wYear, &time.wMonth,
                   &time.wDay, &time.wHour, &time.wMinute, &time.wSecond, &rest) != 6)
    return std::nullopt;
  FILETIME file_time;
  // Also turns away impossible dates such as month 13.
  if (!::SystemTimeToFileTime(&time, &file_time)) return std::nullopt;
  return (ULONGLONG(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
}

// Gives local time in the same 64-bit form as ParseLocalTime, so the two compare as plain numbers.
// Neither side is converted to UTC, and they must stay alike.
ULONGLONG LocalNow() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  FILETIME file_time;
  ::SystemTimeToFileTime(&now, &file_time);
  return (ULONGLONG(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
}

// Low byte first, whatever the machine: A becomes 41 00 in hex, and the text ends with 00 00. That
// terminator keeps neighbouring fields apart, so ab followed by c differs from a followed by bc.
void AppendText(std::vector<unsigned char>* message, const std::wstring& text) {
  for (wchar_t c : text) {
    message->push_back(static_cast<unsigned char>(c & 0xFF));
    message->push_back(static_cast<unsigned char>(c >> 8));
  }
  message->push_back(0);
  message->push_back(0);
}

}  // namespace

std::optional<MachineCertificate> ReadMachineCertificate() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kMachineCertificateRegistryKey, KEY_QUERY_VALUE, base::RegView::k64) != ERROR_SUCCESS)
    return std::nullopt;
  auto operator_name = key.ReadString(L"Operator");
  auto issue_date = key.ReadString(L"IssueDate");
  auto expiration_date = key.ReadString(L"ExpirationDate");
  auto signature = ReadBinary(key, L"SignData");
  if (!operator_name || !issue_date || !expiration_date || !signature) return std::nullopt;
  return MachineCertificate{*operator_name, *issue_date, *expiration_date, *signature};
}

bool IsMachineCertificateValid(const MachineCertificate& certificate,
                               const std::string& fingerprint) {
  auto expires = ParseLocalTime(certificate.expiration_date);
  // A certificate expiring at this very moment still passes; an unreadable date counts as expired.
  if (!expires || *expires < LocalNow()) return false;
  base::Md5Digest digest;
  if (!base::ComputeMd5(fingerprint.data(), fingerprint.size(), &digest)) return false;
  std::vector<unsigned char> message;
  AppendText(&message, certificate.operator_name);
  AppendText(&message, certificate.issue_date);
  AppendText(&message, certificate.expiration_date);
  message.insert(message.end(), digest.begin(), digest.end());
  return VerifyRsaSignature(kMachineCertificateKey, sizeof(kMachineCertificateKey), CALG_SHA_256,
                            {{message.data(), message.size()}}, certificate.signature.data(),
                            certificate.signature.size());
}

bool HasValidMachineCertificate() {
  auto certificate = ReadMachineCertificate();
  if (!certificate) return false;
  const std::string fingerprint = system_info::MachineFingerprint();
  // An empty fingerprint is refused before it is hashed, since its digest would be the same on
  // every computer.
  return !fingerprint.empty() && IsMachineCertificateValid(*certificate, fingerprint);
}

}  // namespace integrity
