/*
 * Reads the compressed container format and writes resources to disk. WriteResourceToFile finds a
 * resource and, when it does not begin with the container magic, copies its byte range straight
 * from the module's file. Other resources, and ranges that cannot be read that way, go through
 * WriteResourceBytesToFile, which tries UnpackToFile and otherwise writes the raw bytes.
 * UnpackToFile checks the header, decodes into memory and compares the digest before it creates
 * the output, so a rejected container leaves no file of its own.
 */
#include "data/container.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

extern "C" {
#include "LzmaDec.h"
}

#include "base/files.h"
#include "base/md5.h"
#include "base/resources.h"
#include "base/scoped_handle.h"

namespace data {
namespace {

// The file's first bytes 61 6D 7A 6C, read little-endian by ReadU32, give this value.
constexpr uint32_t kMagic = 0x6C7A6D61;  // "amzl"
// Layout by offset: magic 0, version 4, unpacked size 8, packed size 12, MD5 of the unpacked data
// 16 to 31. The LZMA properties follow at 32, then the stream itself.
constexpr size_t kHeaderSize = 32;
constexpr size_t kPropsSize = LZMA_PROPS_SIZE;

// Assembles the value byte by byte, so `p` needs no alignment; four bytes must be readable.
uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void* LzmaAlloc(ISzAllocPtr, size_t size) { return std::malloc(size); }
void LzmaFree(ISzAllocPtr, void* address) { std::free(address); }
const ISzAlloc kLzmaAllocator = {LzmaAlloc, LzmaFree};

// The output buffer comes from malloc, so unique_ptr must release it with free instead of its
// default delete.
struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

// The size test comes before the first read, so short input is never read past its end. Versions 0
// and 1 pass; the size fields and the digest are left to UnpackToFile.
ContainerResult IsContainer(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < kHeaderSize || ReadU32(bytes) != kMagic) return kContainerNotContainer;
  if (ReadU32(bytes + 4) > 1) return kContainerNewerVersion;
  return kContainerOk;
}

ContainerResult UnpackToFile(const void* data, size_t size, const std::wstring& output_path) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size == 0) return kContainerNoMemory;
  // Works as a test because kContainerOk is 0 and every other result is nonzero.
  if (ContainerResult code = IsContainer(data, size)) return code;
  const uint32_t unpacked_size = ReadU32(bytes + 8);
  const uint32_t packed_size = ReadU32(bytes + 12);
  // The packed size counts the properties as well as the stream: a resource of 1032 bytes must
  // state 1000, of which 995 are stream. Trailing bytes are refused too.
  if (size_t(packed_size) + kHeaderSize != size) return kContainerSizeMismatch;
  // Keeps the subtraction for `consumed` below from wrapping around.
  if (packed_size < kPropsSize) return kContainerBadStream;

  if (unpacked_size == 0) return kContainerNoMemory;
  std::unique_ptr<unsigned char, FreeDeleter> output(
      static_cast<unsigned char*>(std::malloc(unpacked_size)));
  if (!output) return kContainerNoMemory;

  // Both sizes go in as capacities and come back as the amounts really used.
  SizeT produced = unpacked_size;
  SizeT consumed = packed_size - kPropsSize;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  SRes result =
      LzmaDecode(output.get(), &produced, bytes + kHeaderSize + kPropsSize, &consumed,
                 bytes + kHeaderSize, kPropsSize, LZMA_FINISH_ANY, &status, &kLzmaAllocator);
  if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT) return kContainerBadStream;
  // LZMA_FINISH_ANY lets decoding stop wherever the output is full, and a stream may also end
  // early, so the length is compared separately.
  if (produced != unpacked_size) return kContainerShortOutput;

  base::Md5Digest digest;
  if (!base::ComputeMd5(output.get(), produced, &digest) ||
      std::memcmp(digest.data(), bytes + 16, digest.size()) != 0)
    return kContainerDigestMismatch;

  base::UniqueFileHandle file(::CreateFileW(output_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return kContainerCannotCreate;
  DWORD written = 0;
  if (!::WriteFile(file.get(), output.get(), unpacked_size, &written, nullptr) ||
      written != unpacked_size)
    return kContainerCannotWrite;
  return kContainerOk;
}

namespace {

// Piece size for copying a resource out of the module's file: bounded memory whatever
// the size of the payload.
constexpr DWORD kCopyPiece = 0x40000;

enum class CopyResult { kDone, kNoSource, kFailed };

// Copies the range of the module's file to `output_path` piece by piece.
CopyResult CopyModuleFileRange(HMODULE module, const base::FileRange& range,
                               const std::wstring& output_path) {
  const std::wstring module_path = base::ModulePath(module);
  if (module_path.empty()) return CopyResult::kNoSource;
  // The source is opened before the output is created, so kNoSource means that nothing has been
  // written and the caller may still use another way.
  base::UniqueFileHandle source(::CreateFileW(module_path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER start{};
  start.QuadPart = range.offset;
  if (!source || !::SetFilePointerEx(source.get(), start, nullptr, FILE_BEGIN))
    return CopyResult::kNoSource;

  base::UniqueFileHandle file(::CreateFileW(output_path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return CopyResult::kFailed;
  std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[kCopyPiece]);
  if (!piece) return CopyResult::kFailed;
  unsigned long left = range.size;
  // A range of 600000 bytes is copied as 262144, 262144 and 75712.
  while (left > 0) {
    const DWORD want = left < kCopyPiece ? left : kCopyPiece;
    DWORD got = 0, written = 0;
    // A short read counts as failure. At the end of the file ReadFile succeeds with 0 bytes, and
    // without this test `left` would never shrink.
    if (!::ReadFile(source.get(), piece.get(), want, &got, nullptr) || got != want ||
        !::WriteFile(file.get(), piece.get(), got, &written, nullptr) || written != got)
      return CopyResult::kFailed;
    left -= got;
  }
  return CopyResult::kDone;
}

}  // namespace

bool WriteResourceToFile(const wchar_t* type, int id, const std::wstring& output_path,
                         HMODULE module) {
  base::ResourceView resource = base::FindResourceBytes(type, id, module);
  if (!resource.found()) return false;
  // A resource that is no container is copied from the module's file rather than from
  // its image, so that a payload of any size costs one piece of memory.
  base::FileRange range;
  // Only kContainerNotContainer takes this path. A container of a newer version goes on to
  // WriteResourceBytesToFile, which writes it unchanged.
  if (IsContainer(resource.data, resource.size) == kContainerNotContainer &&
      base::ResourceFileRange(module, resource, &range)) {
    ::DeleteFileW(output_path.c_str());
    switch (CopyModuleFileRange(module, range, output_path)) {
      case CopyResult::kDone: return true;
      case CopyResult::kFailed: return false;
      case CopyResult::kNoSource: break;  // the image's bytes serve
    }
  }
  return WriteResourceBytesToFile(resource.data, resource.size, output_path);
}

bool WriteResourceBytesToFile(const void* data, size_t size, const std::wstring& output_path) {
  if (!data) return false;
  ::DeleteFileW(output_path.c_str());
  // If unpacking fails after creating the file, the CREATE_ALWAYS below truncates whatever it
  // left.
  if (IsContainer(data, size) == kContainerOk &&
      UnpackToFile(data, size, output_path) == kContainerOk)
    return true;

  // Anything that is not a sound container is written unchanged; for a damaged library
  // the later load then fails, which its caller reports.
  HANDLE handle = ::CreateFileW(output_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!handle) return false;
  base::UniqueFileHandle file(handle);
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) &&
         written == size;
}

}  // namespace data
