// Whether a file carries a signature that the suite's base library accepts, and who signed
// it. The base library's signature object does the checking.
#pragma once

#include <string>

#include "base/com_ptr.h"
#include "integrity/public_dll_helper.h"
#include "integrity/signature_object.h"

namespace CommonLib {

class CVerifyFiles {
 public:
  // Uses the process-wide base library, as start-up (or the product snapshot, from the
  // product folder) loaded it; without it the object is never ready.
  CVerifyFiles();
  explicit CVerifyFiles(const integrity::TovrenBaseExportFuncs& base_library);
  virtual ~CVerifyFiles();
  CVerifyFiles(const CVerifyFiles&) = delete;
  CVerifyFiles& operator=(const CVerifyFiles&) = delete;

  bool ready() const { return ready_; }
  // Signed, with a status the library counts as acceptable.
  bool IsSigned(const std::wstring& path);
  // IsSigned, and the signer's name equals `signer_name` code unit for code unit.
  bool IsSignedBy(const std::wstring& path, const std::wstring& signer_name);

 private:
  bool ready_ = false;
  base::ComPtr<integrity::ISignatureObject> object_;
};

// Whether status property 1 of the signature object reads as acceptable: any of the low,
// second or fourth nibble between 2 and 7, or the third or fifth equal to 3 (each nibble a
// signed 4-bit number).
bool IsAcceptableSignatureStatus(unsigned long status);

}  // namespace CommonLib

namespace integrity {

// Publisher kinds of the signer check (1 to 6); the accepted names of each.
constexpr int kPublisherGoogle = 1;
constexpr int kPublisherOpera = 2;
constexpr int kPublisherYandex = 3;
constexpr int kPublisherMicrosoft = 4;
constexpr int kPublisherMaker = 5;
constexpr int kPublisherMozilla = 6;

// True when `path` is signed by one of the names of `kind`; for a kind without names, true
// when it is signed with an acceptable status at all.
bool VerifyPublisher(const std::wstring& path, int kind);
// The same through another base library wrapper.
bool VerifyPublisher(const TovrenBaseExportFuncs& base_library, const std::wstring& path, int kind);

}  // namespace integrity
