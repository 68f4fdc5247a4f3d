// Reader result codes:
//   0 written, 100 decoder error or input ended early, 101 too short or wrong magic,
//   102 version above 1, 103 packed size disagrees with the resource size,
//   104 digest mismatch, 105 decoded size differs, 106 no input or no memory,
//   107 output not created, 108 output not written completely.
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

#include "base/md5.h"
#include "base/resources.h"
#include "base/scoped_handle.h"

namespace data {
namespace {

constexpr uint32_t kMagic = 0x6C7A6D61;  // "amzl"
constexpr size_t kHeaderSize = 32;
constexpr size_t kPropsSize = LZMA_PROPS_SIZE;

uint32_t ReadU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void* LzmaAlloc(ISzAllocPtr, size_t size) { return std::malloc(size); }
void LzmaFree(ISzAllocPtr, void* address) { std::free(address); }
const ISzAlloc kLzmaAllocator = {LzmaAlloc, LzmaFree};

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

int IsContainer(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size < kHeaderSize || ReadU32(bytes) != kMagic) return 101;
  if (ReadU32(bytes + 4) > 1) return 102;
  return 0;
}

int UnpackToFile(const void* data, size_t size, const std::wstring& output_path) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (!bytes || size == 0) return 106;
  if (int code = IsContainer(data, size)) return code;
  const uint32_t unpacked_size = ReadU32(bytes + 8);
  const uint32_t packed_size = ReadU32(bytes + 12);
  if (size_t(packed_size) + kHeaderSize != size) return 103;
  if (packed_size < kPropsSize) return 100;

  if (unpacked_size == 0) return 106;
  std::unique_ptr<unsigned char, FreeDeleter> output(
      static_cast<unsigned char*>(std::malloc(unpacked_size)));
  if (!output) return 106;

  SizeT produced = unpacked_size;
  SizeT consumed = packed_size - kPropsSize;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  SRes result =
      LzmaDecode(output.get(), &produced, bytes + kHeaderSize + kPropsSize, &consumed,
                 bytes + kHeaderSize, kPropsSize, LZMA_FINISH_ANY, &status, &kLzmaAllocator);
  if (result != SZ_OK || status == LZMA_STATUS_NEEDS_MORE_INPUT) return 100;
  if (produced != unpacked_size) return 105;

  base::Md5Digest digest;
  if (!base::ComputeMd5(output.get(), produced, &digest) ||
      std::memcmp(digest.data(), bytes + 16, digest.size()) != 0)
    return 104;

  base::UniqueFileHandle file(::CreateFileW(output_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 107;
  DWORD written = 0;
  if (!::WriteFile(file.get(), output.get(), unpacked_size, &written, nullptr) ||
      written != unpacked_size)
    return 108;
  return 0;
}

bool WriteResourceToFile(const wchar_t* type, int id, const std::wstring& output_path,
                         HMODULE module) {
  base::ResourceView resource = base::FindResourceBytes(type, id, module);
  if (!resource.found()) return false;
  return WriteResourceBytesToFile(resource.data, resource.size, output_path);
}

bool WriteResourceBytesToFile(const void* data, size_t size, const std::wstring& output_path) {
  if (!data) return false;
  ::DeleteFileW(output_path.c_str());
  if (IsContainer(data, size) == 0 && UnpackToFile(data, size, output_path) == 0) return true;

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
