// The stand-in's notion of a file of the maker: one whose maker's signature the installer's
// own verifier accepts (digest and RSA check of the first carrier it finds).
#pragma once

#include <string>

namespace product {

struct MakerSignature {
  bool trusted = false;  // valid, or valid but past its end, and not the legacy carrier
  std::wstring signer;   // the certificate's signer attribute, when it has one
};

// Nothing trusted for a missing file, one that is no PE file, or a signature that is absent,
// forged or no longer matches the file.
MakerSignature CheckMakerSignature(const wchar_t* path);

}  // namespace product
