#include "base/maker_signature.h"

#include <windows.h>

#include "base/files.h"
#include "integrity/pe_image.h"
#include "integrity/signature_carriers.h"

namespace product {

bool CarriesMakerCertificate(const wchar_t* path) {
  integrity::Bytes file;
  if (!path || !base::ReadFileBytes(path, &file)) return false;
  auto image = integrity::ParsePeImage(file);
  if (!image) return false;
  auto entries = integrity::ReadCertificateTable(*image, integrity::kMaxCertificateEntries);
  if (!entries) return false;
  for (const integrity::CertificateEntry& entry : *entries) {
    if (entry.type == integrity::kPrivateCertificateType &&
        entry.revision == integrity::kPrivateCertificateRevision)
      return true;
  }
  return false;
}

}  // namespace product
