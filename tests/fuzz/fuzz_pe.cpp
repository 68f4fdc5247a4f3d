// The PE reader and the three signature carriers, on mutants of signed libraries.
#include <windows.h>

#include <string>

#include "base/scoped_handle.h"
#include "fuzz_driver.h"
#include "integrity/pe_image.h"
#include "integrity/signature_carriers.h"
#include "integrity/signature_verifier.h"

namespace {

using fuzz::Bytes;
using integrity::FileRange;

// The caller must make sure that at + 4 does not exceed the size. The cast keeps bytes of 0x80 and
// above from being sign-extended into the higher ones.
uint32_t Read32(const Bytes& b, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b[at + i]);
  return value;
}

void Store(Bytes* b, size_t at, uint32_t value, int width) {
  // A field that does not fit is skipped whole: 4 bytes at 97 of a 100-byte input write nothing.
  if (at + width > b->size()) return;
  for (int i = 0; i < width; ++i) (*b)[at + i] = char(value >> (8 * i));
}

// Half of the time a fixed extreme, otherwise a value close to size: 1000 gives 984 to 1015. Below
// 16 the sum can wrap, so 8 may give 0xFFFFFFF8.
uint32_t Edge(fuzz::Random& random, size_t size) {
  static const uint32_t kValues[] = {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF8u};
  return random.OneIn(2) ? kValues[random.Below(5)] : uint32_t(size + random.Below(32) - 16);
}

// The fields the reader and the carriers trust least: the header's position, the counts
// and sizes of the headers, the data directories (resources, certificates), the section
// table, the certificate entries' lengths and the marker block's position.
void ShapePe(fuzz::Random& random, Bytes* b) {
  if (b->size() < 0x40) return;
  // The size check above covers this read, which ends at 0x3F.
  const size_t pe = Read32(*b, 0x3C);
  const bool headers = pe + 0x100 < b->size();
  std::optional<integrity::PeImage> image;
  const integrity::Bytes copy(b->begin(), b->end());
  // Parsed before anything is changed, so the cases below can find real field positions. It stays
  // empty when the headers do not fit or the parser refuses them.
  if (headers) image = integrity::ParsePeImage(copy);
  switch (random.Below(7)) {
    case 0: Store(b, 0x3C, Edge(random, b->size()), 4); break;
    // The section count follows the 4-byte signature and the 2-byte machine field.
    case 1: if (headers) Store(b, pe + 6, random.OneIn(2) ? 0xFFFF : random.Below(1000), 2); break;
    // The size of the optional header, which decides where the section table starts.
    case 2: if (headers) Store(b, pe + 20, random.OneIn(2) ? 0 : random.Below(0x10000), 2); break;
    case 3:  // a directory entry: resources (2) or certificates (4), offset or size
      if (image) {
        const DWORD index = random.OneIn(2) ? 2 : 4;
        // A directory beyond the count is not part of the header, so nothing is stored for it.
        if (index < image->directory_count)
          Store(b, image->DirectoryOffset(index) + 4 * random.Below(2), Edge(random, b->size()), 4);
      } else if (headers) {
        Store(b, pe + 24 + 92, Edge(random, 64), 4);  // the directory count
      }
      break;
    case 4:  // a section header's addresses and sizes
      if (image && !image->sections.empty()) {
        // The size field is 16 bits wide, so the modulo drops the two bytes read after it. A size
        // of 0xE0 puts the table at pe + 248.
        const size_t table = pe + 24 + Read32(*b, pe + 20) % 0x10000;
        // Section headers are 40 bytes long and begin with an 8-byte name; the four fields after
        // it lie at 8, 12, 16 and 20.
        const size_t at = table + 40 * random.Below(image->sections.size()) + 8 + 4 * random.Below(4);
        Store(b, at, Edge(random, b->size()), 4);
      }
      break;
    case 5:  // a certificate entry's length, revision or type
      if (image && image->directory_count > 4) {
        const IMAGE_DATA_DIRECTORY table = image->Directory(4);
        // For the certificate directory this address is a plain file offset, so it is used without
        // mapping. The steps of 2 reach both halves of the length, the revision and the type.
        if (table.VirtualAddress && table.VirtualAddress + 8 <= b->size())
          Store(b, table.VirtualAddress + 2 * random.Below(4), Edge(random, table.Size), random.OneIn(2) ? 4 : 2);
      }
      break;
    default:  // the marker block's offset in the DOS stub, or its length field
      // The block's offset is read from the four bytes just before the PE header, so pe - 4 must
      // not go below zero.
      if (pe >= 8 && pe < b->size()) {
        if (random.OneIn(2)) {
          Store(b, pe - 4, Edge(random, b->size()), 4);
        } else {
          const size_t block = Read32(*b, pe - 4);
          if (block + 4 <= b->size()) Store(b, block, Edge(random, 512), 4);
        }
      }
      break;
  }
}

bool Inside(const FileRange& range, size_t size) {
  // The offset is tested first so that the subtraction cannot wrap. With size 100 and offset 90,
  // length 10 passes and 11 does not.
  return range.offset <= size && range.length <= size - range.offset;
}

// Accepts any refusal by the reader, but what it does return must stay within the file and the
// documented limits. The verifier must then agree with itself on memory and disk.
std::string Run(const Bytes& input, const fuzz::Box& box) {
  const integrity::Bytes file(input.begin(), input.end());
  if (auto image = integrity::ParsePeImage(file)) {
    image->file = &file;
    if (image->sections.size() > integrity::kMaxSections) return "more sections read than allowed";
    // Goes two past the count on purpose; the results are dropped, as the calls only have to
    // survive.
    for (DWORD index = 0; index < image->directory_count + 2; ++index) image->Directory(index);
    for (const auto& section : image->sections) {
      // An address that maps to nothing is fine; one that maps must leave room for the 4 bytes
      // asked for.
      if (auto at = image->RvaToOffset(section.VirtualAddress, 4); at && *at + 4 > file.size())
        return "a section address maps past the file's end";
    }
    if (auto data = integrity::FindResourceData(*image, 10, integrity::kLegacyResourceId);
        data && !Inside(*data, file.size()))
      return "a resource's range lies outside the file";
    if (auto table = integrity::ReadCertificateTable(*image, integrity::kMaxCertificateEntries)) {
      if (table->size() > integrity::kMaxCertificateEntries) return "more certificate entries than allowed";
      for (const auto& entry : *table) {
        if (!Inside(entry.block, file.size())) return "a certificate block lies outside the file";
      }
    }
    for (const auto& check : {integrity::CheckMarkerBlock(*image), integrity::CheckPrivateCertificate(*image),
                              integrity::CheckLegacyResource(*image)}) {
      // A carrier may give no answer, but a status it does give must lie in the known range.
      if (check && (check->status < integrity::kSignatureNone || check->status > integrity::kSignatureValid))
        return "a carrier answered status " + std::to_string(check->status);
    }
  }

  integrity::SignatureCheck in_memory;
  const bool verified = integrity::VerifyImage(file, &in_memory);
  if (verified && (in_memory.status < integrity::kSignatureNone || in_memory.status > integrity::kSignatureValid))
    return "the verifier answered status " + std::to_string(in_memory.status);

  // The same file from the disk must get the same answer.
  const std::wstring path = box.With(L"module.dll");
  {
    // Opened without sharing, so this handle must be closed by the end of the block before the
    // file can be opened for reading.
    base::UniqueFileHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (!out || !::WriteFile(out.get(), input.data(), DWORD(input.size()), &written, nullptr))
      return "cannot write the module";
  }
  base::UniqueFileHandle in(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  integrity::SignatureCheck on_disk;
  const bool verified_on_disk = integrity::VerifyOpenFile(in.get(), &on_disk);
  // Status and class are compared only when both calls succeeded.
  if (verified_on_disk != verified ||
      (verified && (on_disk.status != in_memory.status || on_disk.signature_class != in_memory.signature_class)))
    return "the file on disk and its bytes in memory got different answers";
  return {};
}

}  // namespace

// No seeds are made in code, so signed libraries must be named on the command line; without one
// Main returns 2.
int wmain(int argc, wchar_t** argv) {
  return fuzz::Main(argc, argv, {"pe", ShapePe, Run, nullptr});
}
