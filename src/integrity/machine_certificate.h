// The machine certificate: the maker's signature that binds machine-bound (class 0)
// signatures to one computer, kept in the registry of that computer.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace integrity {

// HKLM\SOFTWARE\TovrenMachineSignature, read through the 64-bit view.
constexpr wchar_t kMachineCertificateRegistryKey[] = L"SOFTWARE\\TovrenMachineSignature";

struct MachineCertificate {
  std::wstring operator_name;    // "Operator"
  std::wstring issue_date;       // "IssueDate", "Y-M-D h:m:s" local time
  std::wstring expiration_date;  // "ExpirationDate", the same form
  std::vector<unsigned char> signature;  // "SignData", most significant byte first
};

// The certificate's values; nothing when the key or any value is missing.
std::optional<MachineCertificate> ReadMachineCertificate();

// Whether the maker signed these values together with the MD5 digest of `fingerprint`
// (the three texts as UTF-16 each followed by a zero character, then the digest; RSA
// PKCS #1 v1.5 over SHA-256) and the expiration time has not passed.
bool IsMachineCertificateValid(const MachineCertificate& certificate,
                               const std::string& fingerprint);

// The registry's certificate, checked against this computer's fingerprint.
bool HasValidMachineCertificate();

}  // namespace integrity
