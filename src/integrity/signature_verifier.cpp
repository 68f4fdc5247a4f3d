/*
 * Three entry points end in one check: VerifyFileSignature opens a path, VerifyOpenFile reads the
 * bytes behind a handle under a size limit, and VerifyImage parses them as a PE image and looks
 * for a signature carrier. True means only that the image could be parsed; the verdict lies in the
 * status and class, which AllowsLoading turns into a yes or no.
 */
#include "integrity/signature_verifier.h"

#include "base/files.h"
#include "base/scoped_handle.h"
#include "integrity/signature_carriers.h"

namespace integrity {
namespace {

// Larger files are not modules the installer loads.
constexpr size_t kMaxImageBytes = 256u * 1024 * 1024;

}  // namespace

bool VerifyImage(const Bytes& file, SignatureCheck* check) {
  auto image = ParsePeImage(file);
  if (!image) return false;
  // The first carrier found decides, even when its status is a mismatch; the later ones are then
  // not consulted.
  auto found = CheckMarkerBlock(*image);
  if (!found) found = CheckPrivateCertificate(*image);
  if (!found) found = CheckLegacyResource(*image);
  *check = found.value_or(SignatureCheck{});
  return true;
}

bool VerifyOpenFile(HANDLE file, SignatureCheck* check) {
  Bytes bytes;
  return base::ReadOpenFileBytes(file, kMaxImageBytes, &bytes) && VerifyImage(bytes, check);
}

bool VerifyFileSignature(const std::wstring& path, int* status, int* signature_class) {
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  SignatureCheck check;
  if (!file || !VerifyOpenFile(file.get(), &check)) return false;
  if (status) *status = check.status;
  if (signature_class) *signature_class = check.signature_class;
  return true;
}

bool AllowsLoading(const SignatureCheck& check) {
  return (check.status == kSignatureExpired || check.status == kSignatureValid) &&
         check.signature_class != kClassLegacy;
}

}  // namespace integrity
