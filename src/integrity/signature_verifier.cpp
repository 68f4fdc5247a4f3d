#include "integrity/signature_verifier.h"

#include "base/scoped_handle.h"
#include "integrity/signature_carriers.h"

namespace integrity {
namespace {

// Larger files are not modules the installer loads.
constexpr LONGLONG kMaxImageBytes = 256LL * 1024 * 1024;

bool ReadWholeFile(HANDLE file, Bytes* out) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > kMaxImageBytes)
    return false;
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
  try {
    out->resize(static_cast<size_t>(size.QuadPart));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < out->size()) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(out->size() - done, 1 << 20));
    DWORD got = 0;
    if (!::ReadFile(file, out->data() + done, want, &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace

bool VerifyImage(const Bytes& file, SignatureCheck* check) {
  auto image = ParsePeImage(file);
  if (!image) return false;
  auto found = CheckMarkerBlock(*image);
  if (!found) found = CheckPrivateCertificate(*image);
  if (!found) found = CheckLegacyResource(*image);
  *check = found.value_or(SignatureCheck{});
  return true;
}

bool VerifyOpenFile(HANDLE file, SignatureCheck* check) {
  Bytes bytes;
  return ReadWholeFile(file, &bytes) && VerifyImage(bytes, check);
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
