// Between extraction and deployment the unpacked files lie in the work folder: what is
// deployed must be what the archive packed, and must stay so until it is copied.
#include "engine/unpacked_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/crc32.h"
#include "base/files.h"
#include "base/scoped_handle.h"
#include "support/file_scratch.h"
#include "support/scratch_folder.h"

namespace {

using file_test::ReadText;
using file_test::WriteText;

// Gives the checksum the archive would record for this content, so the cases need no literal
// values.
uint32_t CrcOf(const std::string& text) { return base::Crc32(text.data(), text.size()); }

TEST(Crc32, KnownAnswers) {
  EXPECT_EQ(base::Crc32("", 0), 0u);
  EXPECT_EQ(base::Crc32("123456789", 9), 0xCBF43926u);
  // Continued in two pieces, the same as in one.
  EXPECT_EQ(base::Crc32("6789", 4, base::Crc32("12345", 5)), 0xCBF43926u);
  // Past the eight-byte steps, and split at every offset.
  const std::string text = "The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(CrcOf(text), 0x414FA339u);
  // The offsets 0 and text.size() are included, so one piece is empty at each end: an empty piece
  // must hand the running value through unchanged.
  for (size_t split = 0; split <= text.size(); ++split) {
    EXPECT_EQ(base::Crc32(text.data() + split, text.size() - split,
                          base::Crc32(text.data(), split)),
              0x414FA339u)
        << split;
  }
}

// What lies on disk, what the archive recorded for it, and whether a hold must succeed. A missing
// CRC means that the archive packed an empty file.
struct HoldCase {
  const char* what;
  const char* content;
  std::optional<uint32_t> crc;
  bool held;
};

// The content decides, not the name: every case uses the same file name. Without a CRC the file
// must be empty, so the two bytes "MZ" are refused although there is no checksum to compare.
TEST(UnpackedFile, HeldOnlyWhenItHoldsWhatTheArchivePacked) {
  const std::string packed = "the packed bytes of NvService.exe";
  const HoldCase cases[] = {
      {"as packed", "the packed bytes of NvService.exe", CrcOf(packed), true},
      {"one byte changed", "the packed bytes of NvService.exf", CrcOf(packed), false},
      {"replaced by another file", "MZ a foreign program", CrcOf(packed), false},
      {"cut short", "the packed bytes", CrcOf(packed), false},
      {"empty as packed (no CRC)", "", std::nullopt, true},
      {"data where the archive had an empty file", "MZ", std::nullopt, false},
  };
  for (const HoldCase& c : cases) {
    testing_support::ScratchFolder scratch;
    const std::wstring path = scratch.With(L"NvService.exe");
    WriteText(path, c.content);
    // The returned handle is a temporary that closes at the end of this statement, so the file is
    // free again before `scratch` is destroyed.
    EXPECT_EQ(engine::HoldUnpackedFile(path, c.crc).valid(), c.held) << c.what;
  }
  testing_support::ScratchFolder scratch;
  // A missing file gives an invalid handle, the same answer as wrong content.
  EXPECT_FALSE(engine::HoldUnpackedFile(scratch.With(L"gone.exe"), CrcOf(packed)).valid());
}

// Every way of changing the file's content or its name must fail while `held` is open, and reading
// must still work, because the deployment copies by path.
TEST(UnpackedFile, NothingChangesItWhileHeldAndItCanStillBeCopied) {
  testing_support::ScratchFolder scratch;
  const std::wstring path = scratch.With(L"NvService.exe");
  const std::wstring foreign = scratch.With(L"foreign.exe");
  const std::wstring copy = scratch.With(L"copy.exe");
  WriteText(path, "the packed bytes");
  WriteText(foreign, "a foreign program");
  base::UniqueFileHandle held = engine::HoldUnpackedFile(path, CrcOf("the packed bytes"));
  ASSERT_TRUE(held.valid());

  // This open shares everything, so only the sharing mode of `held` can be what refuses it.
  base::UniqueFileHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid()) << "opened for writing";
  EXPECT_FALSE(::CopyFileW(foreign.c_str(), path.c_str(), FALSE)) << "copied over";
  // Replacing by rename never opens the target for writing; it has to remove the old file, so the
  // hold must deny deletion as well as writing.
  EXPECT_FALSE(::MoveFileExW(foreign.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
      << "replaced by a rename";
  EXPECT_FALSE(::DeleteFileW(path.c_str())) << "deleted";
  EXPECT_EQ(ReadText(path), "the packed bytes");

  // The deployment copies from the path while the file is held.
  EXPECT_TRUE(::CopyFileW(path.c_str(), copy.c_str(), FALSE));
  EXPECT_EQ(ReadText(copy), "the packed bytes");
}

// The content matches the CRC, so the refusal comes from the open writer alone. A hold that does
// not share writing cannot be opened while a handle with write access exists, even though that
// handle shares everything.
TEST(UnpackedFile, AFileSomeoneHoldsForWritingIsNotHeld) {
  testing_support::ScratchFolder scratch;
  const std::wstring path = scratch.With(L"NvService.exe");
  WriteText(path, "the packed bytes");
  // That writer could change the file after the check.
  base::UniqueFileHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer.valid());
  EXPECT_FALSE(engine::HoldUnpackedFile(path, CrcOf("the packed bytes")).valid());
}

}  // namespace
