// The "amzl" container reader and the resource writer, on the packed handler library
// and on copies of it damaged in each way the reader must notice.
#include "data/container.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "base/files.h"
#include "base/md5.h"
#include "base/resources.h"
#include "base/scoped_handle.h"
#include "support/scratch_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::ReadBytes;
using testing_support::ResourceBytes;
using testing_support::ScratchFolder;

// The same library twice, as plain bytes and packed into a container, so the raw one is the
// expected result of unpacking the other.
constexpr int kRawLibrary = 700;
constexpr int kPackedLibrary = 701;

// Puts the number together from little-endian bytes, so the offset need not be aligned. The caller
// makes sure that four bytes exist there.
uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
// The reverse of U32At: the value 2 is stored as the bytes 2, 0, 0, 0.
void PutU32(Bytes* b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(AmzlPack, WritesTheHeaderTheInstallerReads) {
  const Bytes raw = ResourceBytes(kRawLibrary);
  const Bytes packed = ResourceBytes(kPackedLibrary);
  ASSERT_GT(raw.size(), 0u);
  // 32 header bytes and 5 bytes of LZMA properties come before the compressed data, so the fixed
  // offsets below need more than 37.
  ASSERT_GT(packed.size(), 37u);
  EXPECT_EQ(std::memcmp(packed.data(), "amzl", 4), 0);
  EXPECT_EQ(U32At(packed, 4), 1u);
  EXPECT_EQ(U32At(packed, 8), raw.size());
  // The stored size counts all that follows the 32-byte header, the five property bytes included.
  EXPECT_EQ(U32At(packed, 12), packed.size() - 32);
  base::Md5Digest digest;
  ASSERT_TRUE(base::ComputeMd5(raw.data(), raw.size(), &digest));
  // The digest is taken over the unpacked bytes, so it can be compared only after decoding.
  EXPECT_EQ(Bytes(packed.begin() + 16, packed.begin() + 32), Bytes(digest.begin(), digest.end()));
  // LZMA packs its three settings into one byte as (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 +
  // 3 = 93.
  EXPECT_EQ(packed[32], 0x5D) << "lc=3 lp=0 pb=2";
  // The dictionary size, 64 MiB, stored little-endian after the settings byte.
  EXPECT_EQ(U32At(packed, 33), 64u << 20);
  EXPECT_LT(packed.size(), raw.size());
}

struct DamageCase {
  // Becomes part of the test's name, for which googletest accepts letters, digits and underscores.
  const char* name;
  std::function<void(Bytes*)> damage;
  int code;
};

// Each row breaks one thing, and the code tells how far the reader came: 101 for size or magic,
// 102 for the version, 103 for the packed size, 100 for decoding, 104 for the digest and 106 for
// nothing to unpack. One byte too few in the unpacked size still decodes but yields another
// digest, 104; one too many asks for data the stream lacks, 100. A settings byte of 225 is the
// first invalid one, as 9 * 5 * 5 combinations end at 224.
const DamageCase kDamageCases[] = {
    {"ThirtyOneBytes", [](Bytes* b) { b->resize(31); }, 101},
    {"MagicLzma", [](Bytes* b) { std::memcpy(b->data(), "lzma", 4); }, 101},
    {"VersionTwo", [](Bytes* b) { PutU32(b, 4, 2); }, 102},
    {"PackedSizeOneShort", [](Bytes* b) { PutU32(b, 12, U32At(*b, 12) - 1); }, 103},
    {"PackedSizeOneLong", [](Bytes* b) { PutU32(b, 12, U32At(*b, 12) + 1); }, 103},
    {"DigestBitFlipped", [](Bytes* b) { (*b)[16] ^= 0x01; }, 104},
    {"UnpackedSizeOneShort", [](Bytes* b) { PutU32(b, 8, U32At(*b, 8) - 1); }, 104},
    {"LzmaDataTruncated",
     [](Bytes* b) {
       // Keeps the header and properties and half of the compressed data.
       b->resize(37 + (b->size() - 37) / 2);
       // Corrects the stored size, or the reader would stop at 103 and never reach the decoder.
       PutU32(b, 12, static_cast<uint32_t>(b->size() - 32));
     },
     100},
    {"UnpackedSizeOneLong", [](Bytes* b) { PutU32(b, 8, U32At(*b, 8) + 1); }, 100},
    {"PropertiesInvalid", [](Bytes* b) { (*b)[32] = 225; }, 100},
    {"UnpackedSizeZero", [](Bytes* b) { PutU32(b, 8, 0); }, 106},
};

class DamagedContainerTest : public testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    damaged_ = ResourceBytes(kPackedLibrary);
    // The damage functions index fixed offsets without checking, so an absent resource has to stop
    // the test before they run.
    ASSERT_GT(damaged_.size(), 37u);
    GetParam().damage(&damaged_);
    path_ = scratch_.With(L"out.dll");
  }
  ScratchFolder scratch_;
  Bytes damaged_;
  std::wstring path_;
};

TEST_P(DamagedContainerTest, ReaderRefusesWithoutCreatingAFile) {
  EXPECT_EQ(data::UnpackToFile(damaged_.data(), damaged_.size(), path_), GetParam().code);
  // Even the digest error leaves no file, so the reader has to verify the result before it creates
  // one.
  EXPECT_FALSE(base::PathExists(path_));
}

// What the reader refuses is treated as an ordinary resource: the damaged bytes are written as
// they are, and the old content is gone.
TEST_P(DamagedContainerTest, WriterFallsBackToTheRawBytes) {
  ASSERT_TRUE(base::WriteFileBytes(path_, "previous", 8));
  EXPECT_TRUE(data::WriteResourceBytesToFile(damaged_.data(), damaged_.size(), path_));
  EXPECT_EQ(ReadBytes(path_), damaged_);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedContainerTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                           return info.param.name;
                         });

struct SniffCase {
  const char* name;
  Bytes bytes;
  int code;
};

class IsContainerTest : public testing::TestWithParam<SniffCase> {};

TEST_P(IsContainerTest, LooksOnlyAtSizeMagicAndVersion) {
  const Bytes& b = GetParam().bytes;
  // The result is a status, not a truth value: 0 means that it is a container.
  EXPECT_EQ(data::IsContainer(b.data(), b.size()), GetParam().code);
}

Bytes Header(const char* magic, uint32_t version, size_t size = 32) {
  // The filler leaves nonsense in the size and digest fields, which shows that the quick check
  // does not look at them.
  Bytes b(size, 0xEE);
  std::memcpy(b.data(), magic, 4);
  PutU32(&b, 4, version);
  return b;
}

// The 7z signature is padded to 32 bytes, so it is refused for its magic and not for its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsContainerTest,
    testing::Values(SniffCase{"Version0", Header("amzl", 0), 0},
                    SniffCase{"Version1", Header("amzl", 1), 0},
                    SniffCase{"Version2", Header("amzl", 2), 102},
                    SniffCase{"Short", Header("amzl", 1, 31), 101},
                    SniffCase{"Empty", Bytes(), 101},
                    SniffCase{"SevenZipSignature",
                              Bytes{'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0,   0,   0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                              101}),
    [](const testing::TestParamInfo<SniffCase>& info) { return info.param.name; });

TEST(UnpackToFile, RoundTripsTheHandlerLibrary) {
  ScratchFolder scratch;
  const Bytes packed = ResourceBytes(kPackedLibrary);
  const std::wstring path = scratch.With(L"7z.dll");
  ASSERT_EQ(data::UnpackToFile(packed.data(), packed.size(), path), 0);
  EXPECT_EQ(ReadBytes(path), ResourceBytes(kRawLibrary));
}

TEST(UnpackToFile, AcceptsVersionZero) {
  ScratchFolder scratch;
  Bytes packed = ResourceBytes(kPackedLibrary);
  // The digest does not cover the header, so the version can be changed without touching anything
  // else.
  PutU32(&packed, 4, 0);
  ASSERT_EQ(data::UnpackToFile(packed.data(), packed.size(), scratch.With(L"a.dll")), 0);
  EXPECT_EQ(ReadBytes(scratch.With(L"a.dll")), ResourceBytes(kRawLibrary));
}

TEST(UnpackToFile, ReportsMissingInputAndAnUncreatableFile) {
  ScratchFolder scratch;
  const Bytes packed = ResourceBytes(kPackedLibrary);
  // Missing data is reported before the file is touched; a null pointer counts as missing even
  // with a size of 100.
  EXPECT_EQ(data::UnpackToFile(nullptr, 100, scratch.With(L"a")), 106);
  EXPECT_EQ(data::UnpackToFile(packed.data(), 0, scratch.With(L"a")), 106);
  // The parent folder does not exist and is not created on the way.
  EXPECT_EQ(data::UnpackToFile(packed.data(), packed.size(), scratch.With(L"absent\\a.dll")), 107);
}

TEST(WriteResourceToFile, UnpacksTheContainerResourceOverAnOldFile) {
  ScratchFolder scratch;
  const std::wstring path = scratch.With(L"7z.dll");
  ASSERT_TRUE(base::WriteFileBytes(path, "stale", 5));
  ASSERT_TRUE(data::WriteResourceToFile(L"FILE", kPackedLibrary, path));
  EXPECT_EQ(ReadBytes(path), ResourceBytes(kRawLibrary));
}

TEST(WriteResourceToFile, CopiesAResourceThatIsNoContainer) {
  ScratchFolder scratch;
  const std::wstring path = scratch.With(L"copy.bin");
  ASSERT_TRUE(data::WriteResourceToFile(L"FILE", kRawLibrary, path));
  EXPECT_EQ(ReadBytes(path), ResourceBytes(kRawLibrary));

  // 11 bytes, shorter than a container header. They replace the much larger copy from above, so
  // the comparison also shows that no old tail is left.
  const Bytes archive = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4, 1, 2, 3};
  ASSERT_TRUE(data::WriteResourceBytesToFile(archive.data(), archive.size(), path));
  EXPECT_EQ(ReadBytes(path), archive);
}

TEST(WriteResourceToFile, FailsForAnAbsentResourceWithoutTouchingTheFile) {
  ScratchFolder scratch;
  const std::wstring path = scratch.With(L"keep.bin");
  ASSERT_TRUE(base::WriteFileBytes(path, "keep", 4));
  // No resource has this number. The lookup must come before the file is opened for writing, or
  // "keep" would be lost.
  EXPECT_FALSE(data::WriteResourceToFile(L"FILE", 799, path));
  EXPECT_EQ(ReadBytes(path), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST(WriteResourceToFile, FailsWhenTheFileIsLocked) {
  ScratchFolder scratch;
  const std::wstring path = scratch.With(L"locked.dll");
  // Share mode 0 makes any other open of the file fail for as long as this handle lives, so it has
  // to outlast both calls.
  base::UniqueFileHandle lock(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.valid());
  // The container and the plain resource take different ways through the writer, and falling back
  // to raw bytes must not hide the failure of the first.
  EXPECT_FALSE(data::WriteResourceToFile(L"FILE", kPackedLibrary, path));
  EXPECT_FALSE(data::WriteResourceToFile(L"FILE", kRawLibrary, path));
}

// The bytes of this test program's file at an offset, as the installer reads its payload.
Bytes FileBytesAt(const std::wstring& path, const base::FileRange& range) {
  Bytes all;
  // An unreadable file or a range past its end gives no bytes, which then differ from the
  // resource.
  if (!base::ReadFileBytes(path, &all) || range.offset + range.size > all.size()) return {};
  return Bytes(all.begin() + range.offset, all.begin() + range.offset + range.size);
}

TEST(ResourceFileRange, FindsEachResourceWhereTheFileHoldsItsBytes) {
  for (int id : {kRawLibrary, kPackedLibrary}) {
    SCOPED_TRACE(id);
    base::ResourceView view = base::FindResourceBytes(L"FILE", id);
    base::FileRange range;
    ASSERT_TRUE(base::ResourceFileRange(nullptr, view, &range));
    EXPECT_EQ(range.size, view.size);
    // A resource's address in the loaded image is not its offset in the file, so the bytes are
    // read back from disk to prove the translation.
    EXPECT_EQ(FileBytesAt(base::ModulePath(), range), ResourceBytes(id));
  }
  // An empty view is refused before the result is written, so the null range is never used.
  EXPECT_FALSE(base::ResourceFileRange(nullptr, base::ResourceView{}, nullptr));
}

// A module mapped as a data file has no sections to look through: the image's bytes serve.
TEST(WriteResourceToFile, CopiesFromAModuleMappedAsADataFile) {
  ScratchFolder scratch;
  // A copy: the loaded program itself would be handed back as the image it is.
  const std::wstring program = scratch.With(L"program.exe");
  ASSERT_TRUE(::CopyFileW(base::ModulePath().c_str(), program.c_str(), FALSE));
  HMODULE module = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  base::FileRange range;
  // The range cannot be found for this kind of mapping, so the write below has to take the other
  // way, from the mapped bytes.
  EXPECT_FALSE(base::ResourceFileRange(
      module, base::FindResourceBytes(L"FILE", kRawLibrary, module), &range));
  const std::wstring path = scratch.With(L"copy.bin");
  EXPECT_TRUE(data::WriteResourceToFile(L"FILE", kRawLibrary, path, module));
  ::FreeLibrary(module);
  EXPECT_EQ(ReadBytes(path), ResourceBytes(kRawLibrary));
}

}  // namespace
