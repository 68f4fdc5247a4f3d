// The "amzl" container reader and the resource writer built on it.
#include <windows.h>

#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/md5.h"
#include "data/container.h"
#include "fuzz_driver.h"

namespace {

using fuzz::Bytes;

// The payload starts here. The checks below read the unpacked size at offset 8 and a 16-byte MD5
// digest at 16, which ends the header.
constexpr size_t kHeaderSize = 32;

// Writes little-endian, so 0x12345678 becomes 78 56 34 12. An input too short for the field is
// left unchanged.
void Store32(Bytes* input, size_t at, uint32_t value) {
  if (input->size() < at + 4) return;
  for (int i = 0; i < 4; ++i) (*input)[at + i] = char(value >> (8 * i));
}

// The header's fields: version, unpacked size, packed size, then the stream's properties
// (one byte of literal and position bits, four of dictionary size).
void ShapeHeader(fuzz::Random& random, Bytes* input) {
  static const uint32_t kValues[] = {0u, 1u, 2u, 5u, 0x7FFFFFFFu, 0xFFFFFFFFu};
  // One choice lands near the input's real size: 100 bytes give values from 68 upwards, and 68 is
  // the true payload size after the header. The other takes extremes from the table.
  const uint32_t pick = random.OneIn(3) ? uint32_t(input->size() + random.Below(64) - 32)
                                        : kValues[random.Below(6)];
  switch (random.Below(5)) {
    case 0: Store32(input, 4, pick); break;
    case 1: Store32(input, 8, pick); break;
    case 2: Store32(input, 12, pick); break;
    case 3:  // properties: out-of-range literal bits, a huge dictionary
      if (input->size() > kHeaderSize + 5) {
        (*input)[kHeaderSize] = char(random.OneIn(2) ? 0xFF : random.Below(256));
        Store32(input, kHeaderSize + 1, pick);
      }
      break;
    default:  // cut short, with the packed size kept true so the decoder runs dry
      // An input no longer than the header is brought to exactly 32 bytes, padded with zeros if it
      // was shorter. A longer one cut to 50 bytes gets a packed size of 18.
      input->resize(kHeaderSize + random.Below(input->size() > kHeaderSize ? input->size() - kHeaderSize : 1));
      Store32(input, 12, uint32_t(input->size() - kHeaderSize));
      break;
  }
}

bool FileHolds(const std::wstring& path, const void* data, size_t size) {
  std::vector<unsigned char> bytes;
  // memcmp is skipped for size 0, since the pointers of empty buffers may be null.
  return base::ReadFileBytes(path, &bytes) && bytes.size() == size &&
         (size == 0 || std::memcmp(bytes.data(), data, size) == 0);
}

std::string Run(const Bytes& input, const fuzz::Box& box) {
  const data::ContainerResult probe = data::IsContainer(input.data(), input.size());
  if (probe != data::kContainerOk && probe != data::kContainerNotContainer &&
      probe != data::kContainerNewerVersion)
    return "the probe answered " + std::to_string(probe);

  const std::wstring unpacked = box.With(L"unpacked.bin");
  const data::ContainerResult result = data::UnpackToFile(input.data(), input.size(), unpacked);
  // Accepts success or a code from kContainerBadStream to kContainerCannotWrite; a value in the
  // gap between them or outside the range is an error.
  if (result < data::kContainerOk || (result > data::kContainerOk && result < data::kContainerBadStream) ||
      result > data::kContainerCannotWrite)
    return "the reader answered " + std::to_string(result);
  // A refusal by the probe must come back unchanged from the reader. A probe that passes promises
  // nothing, as the stream may still prove bad.
  if (probe != data::kContainerOk && result != probe) return "reader and probe disagree";
  std::vector<unsigned char> written;
  const bool exists = base::ReadFileBytes(unpacked, &written);
  if (result == data::kContainerOk) {
    base::Md5Digest digest;
    uint32_t size = 0;
    // Reading the header directly relies on kContainerOk meaning that a whole header was present.
    std::memcpy(&size, input.data() + 8, 4);
    if (!exists || written.size() != size || !base::ComputeMd5(written.data(), written.size(), &digest) ||
        std::memcmp(digest.data(), input.data() + 16, digest.size()) != 0)
      return "a sound container unpacked to other bytes than its digest names";
  } else if (exists && result != data::kContainerCannotWrite) {
    // A failed write is exempt, because it may leave a partial file behind.
    return "a refused container left an output file";
  }

  // The resource writer: the unpacked bytes of a sound container, else the bytes as given.
  const std::wstring resource = box.With(L"resource.bin");
  if (!data::WriteResourceBytesToFile(input.data(), input.size(), resource))
    return "the resource writer failed on a writable folder";
  const bool as_given = FileHolds(resource, input.data(), input.size());
  // `written` still holds what the reader unpacked above, so the writer is compared with the
  // reader's own output. It counts only after success.
  const bool as_unpacked = result == data::kContainerOk && FileHolds(resource, written.data(), written.size());
  if (!as_given && !as_unpacked) return "the resource writer wrote neither form";
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return fuzz::Main(argc, argv, {"container", ShapeHeader, Run, nullptr});
}
