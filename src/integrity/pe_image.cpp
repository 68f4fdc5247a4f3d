/*
 * Turns the raw bytes of a PE file into offsets and ranges that fit its buffer. ParsePeImage comes
 * first: it fills a PeImage with header offsets, section headers and a pointer to the caller's
 * bytes, which are not copied and so must outlive the image. The other lookups start from that
 * image, take a data directory entry and walk the resource tree or the certificate table. Reads
 * are bounds-checked by Fits, so a truncated file ends in an empty result or false.
 */
#include "integrity/pe_image.h"

#include <algorithm>
#include <cstring>

namespace integrity {
namespace {

constexpr WORD kPe32 = 0x10B;
constexpr WORD kPe32Plus = 0x20B;
constexpr size_t kMinOptionalPe32 = 120;
constexpr size_t kMinOptionalPe32Plus = 136;
constexpr size_t kDirectoriesPe32 = 96;
constexpr size_t kDirectoriesPe32Plus = 112;
constexpr size_t kChecksumInOptional = 64;
constexpr size_t kHeadersSizeInOptional = 60;
constexpr DWORD kCertificateDirectory = 4;
constexpr DWORD kResourceDirectory = 2;

// Subtracting only after the first test avoids the overflow that offset + length could have. In a
// 100-byte file, offset 90 with length 10 fits and length 11 does not.
bool Fits(const Bytes& file, size_t offset, size_t length) {
  return offset <= file.size() && length <= file.size() - offset;
}

template <typename T>
bool ReadAt(const Bytes& file, size_t offset, T* out) {
  if (!Fits(file, offset, sizeof(T))) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

// One level of a resource directory: the target of the entry with the number `id`, or of
// the first entry when `id` is empty.
std::optional<DWORD> ResourceChild(const Bytes& file, size_t directory, std::optional<WORD> id) {
  IMAGE_RESOURCE_DIRECTORY header;
  if (!ReadAt(file, directory, &header)) return std::nullopt;
  const size_t count = size_t(header.NumberOfNamedEntries) + header.NumberOfIdEntries;
  for (size_t i = 0; i < count; ++i) {
    DWORD entry[2];
    if (!ReadAt(file, directory + sizeof(header) + i * sizeof(entry), &entry)) return std::nullopt;
    // A set top bit marks an entry identified by a name string, which never matches a number. The
    // second word is returned raw, because its own top bit tells the caller whether it leads to a
    // subdirectory or to data.
    const bool named = (entry[0] & 0x80000000) != 0;
    if (!id || (!named && entry[0] == *id)) return entry[1];
  }
  return std::nullopt;
}

}  // namespace

IMAGE_DATA_DIRECTORY PeImage::Directory(DWORD index) const {
  IMAGE_DATA_DIRECTORY entry{};
  if (index < directory_count) ReadAt(*file, DirectoryOffset(index), &entry);
  return entry;
}

std::optional<size_t> PeImage::RvaToOffset(DWORD rva, DWORD length) const {
  for (const IMAGE_SECTION_HEADER& section : sections) {
    const DWORD start = section.VirtualAddress;
    const DWORD size = section.SizeOfRawData;
    // The whole range must lie in one section's raw data. With VirtualAddress 0x1000,
    // SizeOfRawData 0x400 and PointerToRawData 0x600, rva 0x1010 and length 0x20 give offset
    // 0x610.
    if (rva < start || rva - start >= size || length > size - (rva - start)) continue;
    const size_t offset = size_t(section.PointerToRawData) + (rva - start);
    if (!Fits(*file, offset, length)) return std::nullopt;
    return offset;
  }
  return std::nullopt;
}

std::optional<PeImage> ParsePeImage(const Bytes& file) {
  PeImage image;
  image.file = &file;
  IMAGE_DOS_HEADER dos;
  // e_lfanew is signed; a negative value would turn into a huge offset in the cast below.
  if (!ReadAt(file, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
    return std::nullopt;
  image.pe_offset = static_cast<size_t>(dos.e_lfanew);
  DWORD signature = 0;
  IMAGE_FILE_HEADER header;
  if (!ReadAt(file, image.pe_offset, &signature) || signature != IMAGE_NT_SIGNATURE ||
      !ReadAt(file, image.pe_offset + 4, &header))
    return std::nullopt;
  const size_t optional = image.pe_offset + 4 + sizeof(header);
  const size_t optional_size = header.SizeOfOptionalHeader;
  WORD magic = 0;
  if (!ReadAt(file, optional, &magic) || !Fits(file, optional, optional_size)) return std::nullopt;
  size_t directories = 0;
  if (magic == kPe32 && optional_size >= kMinOptionalPe32) {
    directories = kDirectoriesPe32;
  } else if (magic == kPe32Plus && optional_size >= kMinOptionalPe32Plus) {
    directories = kDirectoriesPe32Plus;
  } else {
    return std::nullopt;
  }
  image.checksum_offset = optional + kChecksumInOptional;
  DWORD headers_size = 0;
  // The result can be ignored: the optional header is known to fit the file and to have at least
  // 120 bytes, so bytes 60 to 63 are there.
  ReadAt(file, optional + kHeadersSizeInOptional, &headers_size);
  image.directories_offset = optional + directories;
  // The count is what the header has room for, 8 bytes an entry: a PE32 header of 224 bytes gives
  // (224 - 96) / 8 = 16. The number declared just before the array can only lower it.
  image.directory_count = static_cast<DWORD>((optional_size - directories) / 8);
  DWORD declared = 0;
  if (ReadAt(file, optional + directories - 4, &declared) && declared < image.directory_count)
    image.directory_count = declared;

  const size_t sections = optional + optional_size;
  const size_t count = header.NumberOfSections < kMaxSections ? header.NumberOfSections
                                                              : kMaxSections;
  for (size_t i = 0; i < count; ++i) {
    IMAGE_SECTION_HEADER section;
    if (!ReadAt(file, sections + i * sizeof(section), &section)) return std::nullopt;
    image.sections.push_back(section);
  }
  image.headers_end = std::max<size_t>(headers_size, sections + count * sizeof(IMAGE_SECTION_HEADER));
  return image;
}

std::optional<FileRange> FindResourceData(const PeImage& image, WORD type, WORD id) {
  const IMAGE_DATA_DIRECTORY resources = image.Directory(kResourceDirectory);
  if (!resources.VirtualAddress || !resources.Size) return std::nullopt;
  auto root = image.RvaToOffset(resources.VirtualAddress, sizeof(IMAGE_RESOURCE_DIRECTORY));
  if (!root) return std::nullopt;
  const Bytes& file = *image.file;
  // The tree has three levels: type, then id, then language. The first two must lead to
  // subdirectories and the last to a data entry, and these offsets count from the root directory,
  // not from the directory that holds them.
  auto names = ResourceChild(file, *root, type);
  if (!names || !(*names & 0x80000000)) return std::nullopt;
  auto languages = ResourceChild(file, *root + (*names & 0x7FFFFFFF), id);
  if (!languages || !(*languages & 0x80000000)) return std::nullopt;
  auto entry = ResourceChild(file, *root + (*languages & 0x7FFFFFFF), std::nullopt);
  if (!entry || (*entry & 0x80000000)) return std::nullopt;
  IMAGE_RESOURCE_DATA_ENTRY data;
  if (!ReadAt(file, *root + *entry, &data)) return std::nullopt;
  // Unlike the tree's offsets, OffsetToData is a relative virtual address, so it has to be mapped
  // through the sections.
  auto offset = image.RvaToOffset(data.OffsetToData, data.Size);
  if (!offset) return std::nullopt;
  return FileRange{*offset, data.Size};
}

std::optional<std::vector<CertificateEntry>> ReadCertificateTable(const PeImage& image,
                                                                  size_t max_entries) {
  std::vector<CertificateEntry> entries;
  const IMAGE_DATA_DIRECTORY table = image.Directory(kCertificateDirectory);
  // No table at all is a valid, empty answer, distinct from the failure of a malformed one.
  if (!table.VirtualAddress && !table.Size) return entries;
  const Bytes& file = *image.file;
  // The certificate table's "address" is a file offset.
  if (!Fits(file, table.VirtualAddress, table.Size)) return std::nullopt;
  size_t position = table.VirtualAddress;
  const size_t end = position + table.Size;
  while (position < end) {
    if (entries.size() == max_entries) return std::nullopt;
    struct {
      DWORD length;
      WORD revision;
      WORD type;
    } header;
    if (end - position < sizeof(header) || !ReadAt(file, position, &header)) return std::nullopt;
    // The length includes the 8-byte header. A smaller value would make the block length below
    // wrap around.
    if (header.length < sizeof(header) || header.length > end - position) return std::nullopt;
    entries.push_back({header.revision, header.type,
                       {position + sizeof(header), header.length - sizeof(header)}});
    // Entries start on 8-byte boundaries; the padding of the last one ends the table.
    const size_t padded = (size_t(header.length) + 7) & ~size_t(7);
    // An entry of length 13 takes 16 bytes, so a table with only 13 left is malformed. Passing
    // this test keeps position from going beyond end.
    if (padded > end - position) return std::nullopt;
    position += padded;
  }
  return entries;
}

bool CertificateTableIsLast(const PeImage& image) {
  const IMAGE_DATA_DIRECTORY table = image.Directory(kCertificateDirectory);
  const Bytes& file = *image.file;
  if (!Fits(file, table.VirtualAddress, table.Size)) return false;
  if (size_t(table.VirtualAddress) + table.Size != file.size()) return false;
  if (table.VirtualAddress < image.headers_end) return false;
  for (const IMAGE_SECTION_HEADER& section : image.sections) {
    const size_t raw_end = size_t(section.PointerToRawData) + section.SizeOfRawData;
    // Sections without raw data occupy nothing in the file, so their pointer is ignored. A table
    // starting exactly at raw_end passes.
    if (section.SizeOfRawData != 0 && table.VirtualAddress < raw_end) return false;
  }
  return true;
}

}  // namespace integrity
