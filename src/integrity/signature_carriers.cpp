/*
 * Checks three kinds of embedded signature: a block found through a marker before the PE header, a
 * private entry in the certificate table and a resource. Each check locates its signature, hashes
 * the file without the bytes that signing itself changes, and verifies the result with that
 * carrier's key. An empty result means the carrier is not there, while a carrier that is found but
 * does not verify gives a mismatch. The callers' PeImage supplies both the offsets and the file
 * bytes.
 */
#include "integrity/signature_carriers.h"

#include <algorithm>
#include <cstring>

#include "integrity/machine_certificate.h"
#include "integrity/maker_keys.h"
#include "integrity/rsa_signature.h"

namespace integrity {
namespace {

constexpr WORD kAttributeFirstText = 4;
constexpr WORD kAttributeLastText = 7;
constexpr WORD kAttributeSignedAt = 8;
constexpr WORD kAttributeExpires = 9;
constexpr size_t kAttributeHeader = 4;
constexpr size_t kTimeAttributeLength = 12;

// Does no bounds check, so the caller must have shown that the bytes exist. Copying also allows
// unaligned offsets.
template <typename T>
T ReadValue(const Bytes& file, size_t offset) {
  T value;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

// The file as pieces, leaving out the given ranges (which may overlap or touch).
std::vector<DataPiece> FileWithout(const Bytes& file, std::vector<FileRange> excluded) {
  std::sort(excluded.begin(), excluded.end(),
            [](const FileRange& a, const FileRange& b) { return a.offset < b.offset; });
  std::vector<DataPiece> pieces;
  size_t position = 0;
  // Taking the maximum keeps position from moving back on overlaps. For 100 bytes without {10, 4},
  // {12, 6} and {40, 60}, the pieces are bytes 0 to 9 and 18 to 39.
  for (const FileRange& range : excluded) {
    if (range.offset > position) pieces.push_back({file.data() + position, range.offset - position});
    position = std::max(position, range.offset + range.length);
  }
  if (position < file.size()) pieces.push_back({file.data() + position, file.size() - position});
  return pieces;
}

FileRange ChecksumField(const PeImage& image) { return {image.checksum_offset, 4}; }

// N is deduced from the key array, so the size passed on always matches the key.
template <size_t N>
bool Verify(const unsigned char (&key)[N], ALG_ID algorithm, const std::vector<DataPiece>& pieces,
            const unsigned char* signature, size_t signature_size) {
  return VerifyRsaSignature(key, N, algorithm, pieces, signature, signature_size);
}

// The private certificate's attribute records, which must fill `area` exactly. Sets
// `expires` (a FILETIME as a number) when a type-9 record is there.
bool ReadAttributes(const Bytes& file, FileRange area, ULONGLONG* expires, bool* has_expiry) {
  size_t position = area.offset;
  const size_t end = area.offset + area.length;
  while (position < end) {
    if (end - position < kAttributeHeader) return false;
    const WORD type = ReadValue<WORD>(file, position);
    const WORD length = ReadValue<WORD>(file, position + 2);
    // The length counts the 4-byte record header. Demanding more than that ensures some content
    // and moves position forward on each pass.
    if (length <= kAttributeHeader || length > end - position) return false;
    const size_t content = position + kAttributeHeader;
    const size_t content_length = length - kAttributeHeader;
    if (type >= kAttributeFirstText && type <= kAttributeLastText) {
      // Text is UTF-16 and must end in a null character. A record of length 10 has 6 content
      // bytes: two characters and the terminator at content + 4.
      if (content_length % 2 != 0 || ReadValue<WCHAR>(file, content + content_length - 2) != 0)
        return false;
    } else if (type == kAttributeSignedAt || type == kAttributeExpires) {
      // A time record is the 4-byte header plus an 8-byte FILETIME. The signing time is checked
      // for length only, and types outside 4 to 9 are stepped over.
      if (length != kTimeAttributeLength) return false;
      if (type == kAttributeExpires) {
        *expires = ReadValue<ULONGLONG>(file, content);
        *has_expiry = true;
      }
    }
    position += length;
  }
  return true;
}

bool InThePast(ULONGLONG filetime) {
  FILETIME now_parts;
  ::GetSystemTimeAsFileTime(&now_parts);
  const ULONGLONG now = (ULONGLONG(now_parts.dwHighDateTime) << 32) | now_parts.dwLowDateTime;
  return filetime < now;
}

SignatureCheck CheckCertificateBlock(const PeImage& image, FileRange block) {
  const Bytes& file = *image.file;
  SignatureCheck check{kSignatureMismatch, kClassMachineBound};
  if (block.length < 4) return check;
  const WORD class_code = ReadValue<WORD>(file, block.offset);
  const WORD signature_length = ReadValue<WORD>(file, block.offset + 2);
  // The block holds a 2-byte class code, a 2-byte signature length, the signature and then the
  // attributes. With a block of 300 bytes and a signature of 256, 40 bytes of attributes remain.
  if (class_code < 1 || class_code > 3 || signature_length > block.length - 4) return check;
  // Codes 1 to 3 become classes 0 to 2. Setting the class here lets later mismatches report it.
  check.signature_class = class_code - 1;
  const size_t signature = block.offset + 4;
  const FileRange attributes{signature + signature_length,
                             block.length - 4 - signature_length};
  ULONGLONG expires = 0;
  bool has_expiry = false;
  if (!ReadAttributes(file, attributes, &expires, &has_expiry)) return check;

  const IMAGE_DATA_DIRECTORY table = image.Directory(4);
  // The checksum, the directory entry and the table are left out because adding the signature
  // changes them.
  std::vector<DataPiece> pieces =
      FileWithout(file, {ChecksumField(image), {image.DirectoryOffset(4), 8},
                         {table.VirtualAddress, table.Size}});
  // The attributes lie inside the excluded table, so they are hashed again at the end; otherwise
  // the expiry time could change without breaking the signature.
  pieces.push_back({file.data() + attributes.offset, attributes.length});
  if (!Verify(kCertificateKey, CALG_SHA_256, pieces, file.data() + signature, signature_length))
    return check;
  // A machine-bound signature counts only on the computer that holds its machine
  // certificate; elsewhere the file is treated as unsigned.
  if (check.signature_class == kClassMachineBound && !HasValidMachineCertificate()) {
    check.status = kSignatureNone;
    return check;
  }
  // Without an expiry record the signature does not expire. The time is tested only after
  // verification, so an expired status implies a matching signature.
  check.status = has_expiry && InThePast(expires) ? kSignatureExpired : kSignatureValid;
  return check;
}

}  // namespace

std::optional<SignatureCheck> CheckMarkerBlock(const PeImage& image) {
  const Bytes& file = *image.file;
  // The marker sits in the 8 bytes before the PE header and must not overlap the DOS header, so
  // pe_offset has to be at least 64 + 8 = 72.
  if (image.pe_offset < sizeof(IMAGE_DOS_HEADER) + 8) return std::nullopt;
  const size_t marker = image.pe_offset - 8;
  if (std::memcmp(file.data() + marker, kMarker, sizeof(kMarker)) != 0) return std::nullopt;
  SignatureCheck check{kSignatureMismatch, kClassMarker};
  // The DWORD after the marker is the file offset of the signature block, which starts with its
  // own 4-byte length. From here on, bad values are a mismatch, not an absent carrier.
  const size_t block = ReadValue<DWORD>(file, marker + 4);
  if (block > file.size() || file.size() - block < 4) return check;
  const size_t length = ReadValue<DWORD>(file, block);
  if (length != kMarkerSignatureBytes || length > file.size() - block - 4) return check;
  auto pieces = FileWithout(file, {ChecksumField(image), {block, 4 + length}});
  if (Verify(kMarkerKey, CALG_SHA_256, pieces, file.data() + block + 4, length))
    check.status = kSignatureValid;
  return check;
}

std::optional<SignatureCheck> CheckPrivateCertificate(const PeImage& image) {
  auto entries = ReadCertificateTable(image, kMaxCertificateEntries);
  // A table that does not hold together cannot vouch for anything.
  if (!entries) return SignatureCheck{kSignatureMismatch, kClassMachineBound};
  if (entries->empty()) return std::nullopt;
  // A table anywhere but after everything the loader maps leaves the file unsigned.
  if (!CertificateTableIsLast(image)) return SignatureCheck{kSignatureNone, kClassMachineBound};
  // The first entry with the private type and revision decides; other entries are skipped, and a
  // table without a match counts as no carrier.
  for (const CertificateEntry& entry : *entries) {
    if (entry.type == kPrivateCertificateType && entry.revision == kPrivateCertificateRevision)
      return CheckCertificateBlock(image, entry.block);
  }
  return std::nullopt;
}

std::optional<SignatureCheck> CheckLegacyResource(const PeImage& image) {
  auto resource = FindResourceData(image, 10 /* RT_RCDATA */, kLegacyResourceId);
  // A resource of another size is treated as absent, not as a mismatch.
  if (!resource || resource->length != kLegacySignatureBytes) return std::nullopt;
  const Bytes& file = *image.file;
  SignatureCheck check{kSignatureMismatch, kClassLegacy};
  // The resource holds the signature itself, which cannot be part of the data it signs.
  auto pieces = FileWithout(file, {ChecksumField(image), *resource});
  if (Verify(kLegacyKey, CALG_MD5, pieces, file.data() + resource->offset, resource->length))
    check.status = kSignatureValid;
  return check;
}

}  // namespace integrity
