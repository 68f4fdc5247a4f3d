#include "base/maker_signature.h"

#include <windows.h>

#include <cstring>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "integrity/pe_image.h"
#include "integrity/signature_carriers.h"
#include "integrity/signature_verifier.h"

namespace product {
namespace {

constexpr size_t kMaxFileBytes = 256u * 1024 * 1024;
constexpr WORD kSignerAttribute = 4;

template <typename T>
T ReadValue(const integrity::Bytes& file, size_t offset) {
  T value;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

// The signer attribute of the private certificate entry; read only after the verifier has
// accepted the file, so the records are known to be well formed and covered by the digest.
std::wstring SignerOf(const integrity::Bytes& file) {
  auto image = integrity::ParsePeImage(file);
  if (!image) return {};
  auto entries = integrity::ReadCertificateTable(*image, integrity::kMaxCertificateEntries);
  if (!entries) return {};
  for (const integrity::CertificateEntry& entry : *entries) {
    if (entry.type != integrity::kPrivateCertificateType ||
        entry.revision != integrity::kPrivateCertificateRevision || entry.block.length < 4)
      continue;
    const WORD signature_length = ReadValue<WORD>(file, entry.block.offset + 2);
    size_t position = entry.block.offset + 4 + signature_length;
    const size_t end = entry.block.offset + entry.block.length;
    while (position + 4 <= end) {
      const WORD type = ReadValue<WORD>(file, position);
      const WORD length = ReadValue<WORD>(file, position + 2);
      if (length <= 4 || length > end - position) break;
      if (type == kSignerAttribute) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(file.data() + position + 4);
        return std::wstring(text, (length - 4) / 2 - 1);
      }
      position += length;
    }
  }
  return {};
}

}  // namespace

MakerSignature CheckMakerSignature(const wchar_t* path) {
  MakerSignature result;
  if (!path) return result;
  // One read of the file serves the check and the signer, so both see the same bytes.
  base::UniqueFileHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  integrity::Bytes bytes;
  integrity::SignatureCheck check;
  if (!file || !base::ReadOpenFileBytes(file.get(), kMaxFileBytes, &bytes) ||
      !integrity::VerifyImage(bytes, &check))
    return result;
  // The same judgement as the installer's loader: the legacy carrier alone is not enough.
  result.trusted = integrity::AllowsLoading(check);
  if (result.trusted) result.signer = SignerOf(bytes);
  return result;
}

}  // namespace product
