// amzl_pack: wraps a file in the installer's "amzl" container.
//
//   amzl_pack INPUT OUTPUT
//
// Layout (little-endian): "amzl", version 1, unpacked size, packed size, MD5 of the
// unpacked bytes, then the 5 LZMA property bytes and a raw LZMA1 stream. The stream
// carries no end marker: the header's unpacked size tells the installer where it ends.
#include <lzma.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kDictionarySize = 64u << 20;
constexpr size_t kHeaderSize = 32;
constexpr size_t kPropsSize = 5;

using Bytes = std::vector<unsigned char>;

void PutU32(Bytes* out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

bool Fail(const std::string& message) {
  std::fprintf(stderr, "amzl_pack: %s\n", message.c_str());
  return false;
}

bool ReadAll(const std::string& path, Bytes* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open input '" + path + "': " + std::strerror(errno));
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail("cannot read input '" + path + "'");
  return true;
}

bool WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Fail("cannot create output '" + path + "': " + std::strerror(errno));
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Fail("cannot write output '" + path + "'");
  return true;
}

bool Md5(const Bytes& data, unsigned char digest[16]) {
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr) != 1 ||
      length != 16)
    return Fail("MD5 computation failed");
  return true;
}

// lc=3 lp=0 pb=2 (property byte 0x5D) with a 64 MiB dictionary, the values the
// installer's containers have always carried.
bool LzmaOptions(lzma_options_lzma* options) {
  if (lzma_lzma_preset(options, 9 | LZMA_PRESET_EXTREME))
    return Fail("liblzma rejected the compression preset");
  options->dict_size = kDictionarySize;
  options->lc = 3;
  options->lp = 0;
  options->pb = 2;
  options->ext_flags = 0;  // no end marker
  return true;
}

// Appends the property bytes and the raw stream to `out`.
bool Compress(const Bytes& input, Bytes* out) {
  lzma_options_lzma options;
  if (!LzmaOptions(&options)) return false;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  // The property bytes are those of plain LZMA1; the extended id only drops the marker.
  lzma_filter plain = {LZMA_FILTER_LZMA1, &options};
  uint8_t props[kPropsSize];
  if (lzma_properties_encode(&plain, props) != LZMA_OK)
    return Fail("cannot encode the LZMA properties");
  out->insert(out->end(), props, props + kPropsSize);

  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_ret ret = lzma_raw_encoder(&stream, filters);
  if (ret != LZMA_OK)
    return Fail("cannot start the LZMA encoder (liblzma code " + std::to_string(ret) + ")");

  stream.next_in = input.data();
  stream.avail_in = input.size();
  unsigned char chunk[1 << 16];
  do {
    stream.next_out = chunk;
    stream.avail_out = sizeof(chunk);
    ret = lzma_code(&stream, LZMA_FINISH);
    out->insert(out->end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
  } while (ret == LZMA_OK);
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END)
    return Fail("LZMA encoding failed (liblzma code " + std::to_string(ret) + ")");
  return true;
}

bool Pack(const std::string& input_path, const std::string& output_path) {
  Bytes input;
  if (!ReadAll(input_path, &input)) return false;
  // The installer refuses an empty container (it could not tell it from a failed
  // allocation), so there is no point producing one.
  if (input.empty()) return Fail("input '" + input_path + "' is empty");
  if (input.size() > std::numeric_limits<uint32_t>::max())
    return Fail("input '" + input_path + "' is larger than 4 GiB - 1");

  Bytes container(kHeaderSize);
  if (!Compress(input, &container)) return false;
  const size_t packed = container.size() - kHeaderSize;
  if (packed > std::numeric_limits<uint32_t>::max())
    return Fail("compressed data is larger than 4 GiB - 1");

  std::memcpy(container.data(), "amzl", 4);
  PutU32(&container, 4, kVersion);
  PutU32(&container, 8, static_cast<uint32_t>(input.size()));
  PutU32(&container, 12, static_cast<uint32_t>(packed));
  if (!Md5(input, container.data() + 16)) return false;
  return WriteAll(output_path, container);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: amzl_pack INPUT OUTPUT\n");
    return 2;
  }
  return Pack(argv[1], argv[2]) ? 0 : 1;
}
