// The verifier of the signature that the maker embeds in its PE files.
#pragma once

#include <windows.h>

#include <string>

#include "integrity/pe_image.h"

namespace integrity {

// Signature status: none found, present but not matching, valid but past its end, valid.
constexpr int kSignatureNone = 0;
constexpr int kSignatureMismatch = 1;
constexpr int kSignatureExpired = 2;
constexpr int kSignatureValid = 3;

// Signature classes of the carriers (the private certificate's codes 1 to 3 give 0 to 2).
constexpr int kClassMachineBound = 0;
constexpr int kClassLegacy = 3;
constexpr int kClassMarker = 4;

struct SignatureCheck {
  int status = kSignatureNone;
  int signature_class = 0;
};

// False when the file cannot be opened or read, or is not a PE file this verifier
// supports; else the status and class of the first carrier found.
bool VerifyFileSignature(const std::wstring& path, int* status, int* signature_class);
// The same for a file already open with read access (the caller keeps it from changing).
bool VerifyOpenFile(HANDLE file, SignatureCheck* check);
// The same for a whole file in memory.
bool VerifyImage(const Bytes& file, SignatureCheck* check);

// A module may be loaded on its signature alone only with status 2 or 3 and a class other
// than the legacy one.
bool AllowsLoading(const SignatureCheck& check);

}  // namespace integrity
