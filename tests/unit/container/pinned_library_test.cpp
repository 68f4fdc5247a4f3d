// The archive handler and the base library are written and then loaded: the file that loads
// must be the one checked against the resource, with no moment to put another in its place.
#include "data/pinned_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "data/container.h"
#include "support/scratch_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::ReadBytes;
using testing_support::ResourceBytes;
using testing_support::ScratchFolder;

constexpr int kRawLibrary = 700;
constexpr int kPackedLibrary = 701;

struct PinCase {
  const char* what;
  int resource;
};

class PinnedLibraryTest : public testing::TestWithParam<PinCase> {
 protected:
  ScratchFolder scratch_;
  std::wstring path_ = scratch_.With(L"7z.dll");
  std::wstring foreign_ = scratch_.With(L"foreign.dll");
};

TEST_P(PinnedLibraryTest, NothingTakesThePlaceOfThePinnedFileAndItStillLoads) {
  ASSERT_TRUE(base::WriteFileBytes(foreign_, "not the library", 15));
  base::UniqueFileHandle pin = data::WriteAndPinResource(L"FILE", GetParam().resource, path_);
  ASSERT_TRUE(pin.valid());
  EXPECT_EQ(ReadBytes(path_), ResourceBytes(kRawLibrary));

  // Every way of putting other bytes under the name is refused while the pin is held.
  base::UniqueFileHandle writer(::CreateFileW(path_.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid()) << "opened for writing";
  EXPECT_FALSE(::CopyFileW(foreign_.c_str(), path_.c_str(), FALSE)) << "copied over";
  EXPECT_FALSE(::MoveFileExW(foreign_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "replaced by a rename";
  EXPECT_FALSE(::MoveFileW(path_.c_str(), scratch_.With(L"aside.dll").c_str())) << "moved away";
  EXPECT_FALSE(::DeleteFileW(path_.c_str())) << "deleted";
  EXPECT_EQ(ReadBytes(path_), ResourceBytes(kRawLibrary));

  base::UniqueModule loaded(::LoadLibraryW(path_.c_str()));
  EXPECT_TRUE(loaded.valid()) << "the pin leaves the loader's reading open";
  EXPECT_NE(::GetProcAddress(loaded.get(), "CreateObject"), nullptr);
}

TEST_P(PinnedLibraryTest, AFileThatIsNotTheResourcesIsRefused) {
  const Bytes resource = ResourceBytes(GetParam().resource);
  ASSERT_TRUE(data::WriteResourceBytesToFile(resource.data(), resource.size(), path_));
  // Swapped after the write and before the pin: one byte differs.
  Bytes changed = ResourceBytes(kRawLibrary);
  changed[changed.size() / 2] ^= 0x01;
  ASSERT_TRUE(base::WriteFileBytes(path_, changed.data(), changed.size()));
  EXPECT_FALSE(data::PinWrittenResource(resource.data(), resource.size(), path_).valid());
  // Not even the container's own bytes pass for the unpacked library.
  ASSERT_TRUE(base::WriteFileBytes(path_, resource.data(), resource.size() / 2));
  EXPECT_FALSE(data::PinWrittenResource(resource.data(), resource.size(), path_).valid());
}

TEST_P(PinnedLibraryTest, AFileSomeoneHoldsForWritingIsRefused) {
  const Bytes resource = ResourceBytes(GetParam().resource);
  ASSERT_TRUE(data::WriteResourceBytesToFile(resource.data(), resource.size(), path_));
  // A writer who let others read could change the file after the check.
  base::UniqueFileHandle writer(::CreateFileW(path_.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.valid());
  EXPECT_FALSE(data::PinWrittenResource(resource.data(), resource.size(), path_).valid());
  writer.reset();
  EXPECT_TRUE(data::PinWrittenResource(resource.data(), resource.size(), path_).valid());
}

const PinCase kPinCases[] = {
    {"container", kPackedLibrary},
    {"raw", kRawLibrary},
};

INSTANTIATE_TEST_SUITE_P(Cases, PinnedLibraryTest, testing::ValuesIn(kPinCases),
                         [](const testing::TestParamInfo<PinCase>& info) {
                           return std::string(info.param.what);
                         });

TEST(PinnedLibrary, RawBytesOfADamagedContainerAreWhatWasWritten) {
  // The writer puts a damaged container down unchanged; the pin accepts exactly that, and
  // the load that follows fails as it always did.
  ScratchFolder scratch;
  const std::wstring path = scratch.With(L"7z.dll");
  Bytes damaged = ResourceBytes(kPackedLibrary);
  damaged[16] ^= 0x01;  // the digest
  ASSERT_TRUE(data::WriteResourceBytesToFile(damaged.data(), damaged.size(), path));
  EXPECT_TRUE(data::PinWrittenResource(damaged.data(), damaged.size(), path).valid());
}

}  // namespace
