// The parts of a PE file that the signature carriers read, parsed from the file's bytes.
// Nothing here trusts the file: every offset is checked against its size.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace integrity {

using Bytes = std::vector<unsigned char>;

// A range of the file: offset and length in bytes.
struct FileRange {
  size_t offset = 0;
  size_t length = 0;
};

struct PeImage {
  size_t pe_offset = 0;              // "PE\0\0"
  size_t checksum_offset = 0;        // the optional header's CheckSum field
  size_t directories_offset = 0;     // the data directory array
  DWORD directory_count = 0;
  size_t headers_end = 0;            // SizeOfHeaders, or the section table's end when later
  std::vector<IMAGE_SECTION_HEADER> sections;

  // Entry `index` of the data directory; empty when the header has no such entry.
  IMAGE_DATA_DIRECTORY Directory(DWORD index) const;
  size_t DirectoryOffset(DWORD index) const { return directories_offset + index * 8; }
  // The file offset of a relative virtual address, when a section holds it.
  std::optional<size_t> RvaToOffset(DWORD rva, DWORD length = 1) const;

  const Bytes* file = nullptr;
};

// Sections beyond this are not read.
constexpr size_t kMaxSections = 819;

// The image's headers; nothing when the file is not a PE32 file with an optional header of
// at least 120 bytes or a PE32+ file with at least 136 (room for three data directories).
std::optional<PeImage> ParsePeImage(const Bytes& file);

// The data of the first language of resource `type`/`id` (both numbers).
std::optional<FileRange> FindResourceData(const PeImage& image, WORD type, WORD id);

// The certificate table's entries (data directory 4): each entry's block after its 8-byte
// header. `std::nullopt` when the table is malformed: its size disagrees with the
// directory entry, it holds more than `max_entries` entries or it does not fit the file.
struct CertificateEntry {
  WORD revision = 0;
  WORD type = 0;
  FileRange block;
};
std::optional<std::vector<CertificateEntry>> ReadCertificateTable(const PeImage& image,
                                                                  size_t max_entries);

// Whether the certificate table lies where nothing the loader maps can be: after the headers
// and after every section's raw data, ending exactly at the end of the file. The directory
// entry that places the table is not covered by any digest, so a table anywhere else could
// hide changed bytes from the digest.
bool CertificateTableIsLast(const PeImage& image);

}  // namespace integrity
