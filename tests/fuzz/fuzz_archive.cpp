// The payload archive through the archive handler library. The handler checks the
// archive's header digests, so a mutant of the header region gets its digests made true
// again: the mutation then reaches the header parser instead of the digest check.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "data/archive_library.h"
#include "data/extract_archive.h"
#include "fuzz_driver.h"

namespace {

using fuzz::Bytes;

uint32_t Crc32(const char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<unsigned char>(data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint64_t Read64(const Bytes& b, size_t at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b[at + i]);
  return value;
}

void Store32(Bytes* b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = char(value >> (8 * i));
}

void Store64(Bytes* b, size_t at, uint64_t value) {
  for (int i = 0; i < 8; ++i) (*b)[at + i] = char(value >> (8 * i));
}

// The 32-byte start header: signature, version, its own digest, then offset, size and
// digest of the next header at the archive's end.
constexpr size_t kStartHeader = 32;

void FixDigests(Bytes* b) {
  if (b->size() < kStartHeader) return;
  const uint64_t offset = Read64(*b, 12), size = Read64(*b, 20);
  const uint64_t room = b->size() - kStartHeader;
  if (offset <= room && size <= room - offset)
    Store32(b, 28, Crc32(b->data() + kStartHeader + offset, size_t(size)));
  Store32(b, 8, Crc32(b->data() + 12, 20));
}

void ShapeArchive(fuzz::Random& random, Bytes* input) {
  if (input->size() < kStartHeader) return;
  const uint64_t offset = Read64(*input, 12), size = Read64(*input, 20);
  switch (random.Below(3)) {
    case 0:  // the next header's position or size off by a little or by a lot
      if (random.OneIn(2)) Store64(input, 12, random.OneIn(2) ? offset + random.Below(9) - 4 : ~0ull);
      else Store64(input, 20, random.OneIn(2) ? size + random.Below(9) - 4 : 0x7FFFFFFFull);
      break;
    case 1: {  // the next header's bytes changed in place
      if (offset + kStartHeader + size > input->size() || size == 0) break;
      for (size_t i = 0, n = 1 + random.Below(4); i < n; ++i) {
        size_t at = kStartHeader + size_t(offset) + random.Below(size_t(size));
        (*input)[at] = char(random.OneIn(2) ? random.Next()
                                             : unsigned((*input)[at]) ^ (1u << random.Below(8)));
      }
      break;
    }
    default:  // the packed streams changed; their own digests stay as they were
      fuzz::MutateBytes(random, input);
      break;
  }
  FixDigests(input);
}

std::string Run(const Bytes& input, const fuzz::Box& box) {
  const std::wstring archive = box.With(L"temp.7z"), out = box.With(L"temp_files");
  if (!base::WriteFileBytes(archive, input.data(), input.size())) return "cannot write the archive";
  // S_OK, or a failure that names its cause; a success of another kind is not an answer.
  const HRESULT result = data::ExtractArchive(archive, out, nullptr);
  if (result != S_OK && SUCCEEDED(result))
    return "extraction answered " + std::to_string(static_cast<long>(result));
  // Nothing but the archive and the output folder may appear in the box.
  WIN32_FIND_DATAW entry;
  base::UniqueFindHandle find(::FindFirstFileW(box.With(L"*").c_str(), &entry));
  if (!find) return {};
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L".." && !base::EqualsNoCase(name, L"temp.7z") &&
        !base::EqualsNoCase(name, L"temp_files"))
      return "an item was written beside the output folder: " + base::WideToUtf8(name);
  } while (::FindNextFileW(find.get(), &entry));
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The handler library lies beside the driver, as the installer's lies in its work folder.
  const std::wstring library = base::JoinPath(base::FolderOf(base::ModulePath()), L"7z.dll");
  if (!data::LoadArchiveLibrary(library)) {
    std::printf("fuzz archive: cannot load %ls\n", library.c_str());
    return 2;
  }
  const int code = fuzz::Main(argc, argv, {"archive", ShapeArchive, Run, nullptr});
  data::UnloadArchiveLibrary();
  return code;
}
