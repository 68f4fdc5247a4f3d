#include "data/pinned_library.h"

#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/md5.h"
#include "base/resources.h"
#include "data/container.h"

namespace data {
namespace {

constexpr size_t kDigestOffset = 16;  // the container header's MD5 of the unpacked bytes

bool DigestIs(const base::Md5Digest& digest, const unsigned char* expected) {
  return std::memcmp(digest.data(), expected, digest.size()) == 0;
}

}  // namespace

base::UniqueFileHandle PinWrittenResource(const void* data, size_t size, const std::wstring& path) {
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !data) return {};
  std::vector<unsigned char> bytes;
  base::Md5Digest written{};
  if (!base::ReadOpenFileBytes(file.get(), 0x7FFFFFFF, &bytes) ||
      !base::ComputeMd5(bytes.data(), bytes.size(), &written))
    return {};
  const auto* resource = static_cast<const unsigned char*>(data);
  // The writer puts down the unpacked container, or the resource unchanged when it is no
  // sound container; either is what the installer carries.
  if (IsContainer(data, size) == kContainerOk && DigestIs(written, resource + kDigestOffset))
    return file;
  base::Md5Digest carried{};
  if (bytes.size() == size && base::ComputeMd5(data, size, &carried) && written == carried)
    return file;
  return {};
}

base::UniqueFileHandle WriteAndPinResource(const wchar_t* type, int id, const std::wstring& path,
                                           HMODULE module) {
  base::ResourceView resource = base::FindResourceBytes(type, id, module);
  if (!resource.found()) return {};
  if (!WriteResourceBytesToFile(resource.data, resource.size, path)) return {};
  return PinWrittenResource(resource.data, resource.size, path);
}

}  // namespace data
