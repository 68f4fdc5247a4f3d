#include "integrity/verify_files.h"

#include <windows.h>

#include <vector>

namespace CommonLib {
namespace {

constexpr DWORD kOpenWithSigner = 1;
constexpr DWORD kSignedAnswer = 1;
constexpr DWORD kOverallStatus = 1;
constexpr DWORD kSignerNameProperty = 3;
constexpr DWORD kSignerNameLength = 260;

// A nibble of `value` read as a signed 4-bit number (8 to 15 are negative).
int SignedNibble(unsigned long value, int shift) {
  // The shift binds tighter than the mask, so this is (value >> shift) & 0xF. For 0xF000 and shift
  // 12 the nibble is 15, which reads as -1.
  const int nibble = static_cast<int>(value >> shift & 0xF);
  return nibble >= 8 ? nibble - 16 : nibble;
}

bool InTwoToSeven(int nibble) { return nibble >= 2 && nibble <= 7; }

}  // namespace

bool IsAcceptableSignatureStatus(unsigned long status) {
  // Examples: 0x20 passes because the second nibble is 2, and 0x300 because the third is exactly
  // 3. 0x200 fails, since 2 is not enough in the third nibble, and 0x80 fails because 8 reads as
  // -8.
  return InTwoToSeven(SignedNibble(status, 0)) || InTwoToSeven(SignedNibble(status, 4)) ||
         InTwoToSeven(SignedNibble(status, 12)) || SignedNibble(status, 8) == 3 ||
         SignedNibble(status, 16) == 3;
}

CVerifyFiles::CVerifyFiles() : CVerifyFiles(integrity::BaseLibrary()) {}

CVerifyFiles::CVerifyFiles(const integrity::TovrenBaseExportFuncs& base_library) {
  if (!base_library.create_object()) return;
  const HRESULT created =
      base_library.create_object()(&integrity::kIidSignatureObject, object_.put_void());
  ready_ = SUCCEEDED(created) && object_;
}

CVerifyFiles::~CVerifyFiles() {
  // This depends on the object existing, not on ready_: an object handed out along with a failure
  // code is closed too.
  if (object_) object_->Close();
}

bool CVerifyFiles::IsSigned(const std::wstring& path) {
  if (!ready_ || FAILED(object_->Open(path.c_str(), kOpenWithSigner))) return false;
  DWORD is_signed = 0;
  if (FAILED(object_->IsSigned(&is_signed)) || is_signed != kSignedAnswer) return false;
  DWORD status = 0;
  return SUCCEEDED(object_->GetStatus(kOverallStatus, &status)) &&
         IsAcceptableSignatureStatus(status);
}

bool CVerifyFiles::IsSignedBy(const std::wstring& path, const std::wstring& signer_name) {
  if (!IsSigned(path)) return false;
  base::ComPtr<integrity::ISignerInfo> signer;
  if (FAILED(object_->GetSigner(signer.put())) || !signer) return false;
  std::vector<wchar_t> name(kSignerNameLength, L'\0');
  if (FAILED(signer->GetText(kSignerNameProperty, name.data(), kSignerNameLength))) return false;
  name.back() = L'\0';
  return signer_name == name.data();
}

}  // namespace CommonLib

namespace integrity {
namespace {

struct PublisherNames {
  int kind;
  const wchar_t* names[3];
};

// The maker's own three signer names come first in its list; the company that signs the
// suite's files today is the first.
const PublisherNames kPublishers[] = {
    {kPublisherGoogle, {L"Google Inc", nullptr, nullptr}},
    {kPublisherOpera, {L"Opera Software ASA", nullptr, nullptr}},
    {kPublisherYandex, {L"YANDEX LLC", nullptr, nullptr}},
    {kPublisherMicrosoft, {L"Microsoft Corporation", nullptr, nullptr}},
    {kPublisherMaker,
     {L"Tovren Security Center", L"Tovren Technology Co., Ltd.", L"Tovren Software Limited"}},
    {kPublisherMozilla, {L"Mozilla Corporation", nullptr, nullptr}},
};

}  // namespace

bool VerifyPublisher(const std::wstring& path, int kind) {
  return VerifyPublisher(BaseLibrary(), path, kind);
}

bool VerifyPublisher(const TovrenBaseExportFuncs& base_library, const std::wstring& path,
                     int kind) {
  for (const PublisherNames& publisher : kPublishers) {
    if (publisher.kind != kind) continue;
    for (const wchar_t* name : publisher.names) {
      // A fresh object for each name, so no answer carries over from the last open.
      if (name && CommonLib::CVerifyFiles(base_library).IsSignedBy(path, name)) return true;
    }
    // A kind that has names must not fall through to the last line, where an acceptable signature
    // from anyone is enough.
    return false;
  }
  return CommonLib::CVerifyFiles(base_library).IsSigned(path);
}

}  // namespace integrity
