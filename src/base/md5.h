// MD5 digests through the system's CryptoAPI provider.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace base {

using Md5Digest = std::array<unsigned char, 16>;

// False when the provider cannot be reached or hashing fails.
bool ComputeMd5(const void* data, size_t size, Md5Digest* digest);

// 32 lower-case hexadecimal digits.
std::wstring Md5Hex(const Md5Digest& digest);

}  // namespace base
