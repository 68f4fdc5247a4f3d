// Unpacking the payload from this executable's own fixture resources through the real
// archive handler library.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/status_codes.h"
#include "data/archive_library.h"
#include "data/payload.h"
#include "payload/recording_callback.h"
#include "support/scratch_folder.h"

namespace {

using payload_test::RecordingCallback;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
using testing_support::ReadBytes;
using testing_support::ResourceBytes;
using testing_support::ScratchFolder;

// Resource ids of fixtures inside the test executable. The ids 601 to 606 are used as archives and
// 610 as the handler library.
constexpr int kNameless = 601;
constexpr int kCrcError = 602;
constexpr int kEncrypted = 603;
constexpr int kEncryptedHeaders = 604;
constexpr int kEscaping = 605;
constexpr int kNotAnArchive = 606;
constexpr int kDamagedHandler = 610;
// Expected to match no resource, so the lookup itself is what fails.
constexpr int kAbsent = 699;

// Mixes accented Latin with Cyrillic letters, so a conversion through a legacy code page anywhere
// on the way would lose part of the name.
const wchar_t kUnicodeName[] = L"\u00dcn\u00efc\u00f8d\u00e9_\u0444\u0430\u0439\u043b.txt";

// Leaves out the terminating zero, so the result can be compared directly with the bytes of a
// file.
std::vector<unsigned char> Text(const char* text) {
  return std::vector<unsigned char>(text, text + std::char_traits<char>::length(text));
}

class UnpackPayloadTest : public testing::Test {
 protected:
  void TearDown() override { data::UnloadArchiveLibrary(); }

  // With no argument the default sources apply, whose archive is resource 501, as the comparison
  // of temp.7z further down requires.
  int Unpack(data::PayloadSources sources = {}) {
    return data::UnpackPayload(work_folder(), &library_loaded_, &callback_, sources);
  }
  int UnpackArchive(int archive_id) {
    data::PayloadSources sources;
    sources.archive_id = archive_id;
    return Unpack(sources);
  }
  // The work folder is handed over with its closing backslash, and the tests that pass another
  // folder keep to the same form.
  std::wstring work_folder() const { return work_.path() + L"\\"; }
  std::wstring Output(const std::wstring& name) const { return work_.With(L"temp_files\\" + name); }

  ScratchFolder work_;
  bool library_loaded_ = false;
  RecordingCallback callback_;
};

TEST_F(UnpackPayloadTest, WritesEveryItemOfTheTreeAndReportsItsFiles) {
  ASSERT_EQ(Unpack(), base::kStatusOk);

  // Compared without regard to order, so the order of items inside the archive is not part of the
  // expectation.
  EXPECT_THAT(callback_.Files(),
              UnorderedElementsAre(L"sub\\empty.txt", L"locked.txt", L"readonly.txt",
                                   L"sub\\deep\\a.dll", kUnicodeName));
  // The expected file is the two signature bytes plus 16 rounds of all 256 byte values, 2 + 4096 =
  // 4098 bytes. Zero bytes and line-end bytes are among them, so any text translation while
  // writing would show.
  std::vector<unsigned char> dll = {'M', 'Z'};
  for (int round = 0; round < 16; ++round)
    for (int b = 0; b < 256; ++b) dll.push_back(static_cast<unsigned char>(b));
  EXPECT_EQ(ReadBytes(Output(L"sub\\deep\\a.dll")), dll);
  // Existence is checked on its own, so that the empty contents in the next check cannot stem from
  // a missing file.
  EXPECT_TRUE(base::IsFile(Output(L"sub\\empty.txt")));
  EXPECT_TRUE(ReadBytes(Output(L"sub\\empty.txt")).empty());
  // The literal is split before the e because e is a hex digit: written in one piece, \x9fe would
  // be read as a single escape.
  EXPECT_EQ(ReadBytes(Output(kUnicodeName)), Text("gr\xc3\xbc\xc3\x9f"
                                                  "e"));
  // No file lies in this folder, so it exists only if the folder item itself was acted on.
  EXPECT_TRUE(base::IsDirectory(Output(L"emptydir")));

  EXPECT_EQ(callback_.begins, 1);
  EXPECT_EQ(callback_.ends, 1);
  EXPECT_TRUE(callback_.end_success);
  EXPECT_EQ(callback_.archive_path, work_.With(L"temp.7z"));
  // The flag stays true although the library is gone again: it tells that loading worked, not that
  // the library is still loaded.
  EXPECT_TRUE(library_loaded_);
  EXPECT_EQ(data::ArchiveLibrary(), nullptr) << "a successful run unloads the library";
}

TEST_F(UnpackPayloadTest, ReportsTheArchivesCrcOfEveryFileWithData) {
  ASSERT_EQ(Unpack(), base::kStatusOk);
  for (const std::wstring& file : callback_.Files()) {
    const std::vector<unsigned char> bytes = ReadBytes(Output(file));
    const auto crc = callback_.crcs.find(file);
    // For an empty file the callback must have received a null CRC, which the recorder shows as a
    // missing entry and not as a zero.
    if (bytes.empty()) {
      EXPECT_EQ(crc, callback_.crcs.end()) << "an empty file has no CRC: " << file.c_str();
      continue;
    }
    ASSERT_NE(crc, callback_.crcs.end()) << file.c_str();
    // The CRC is computed anew from the bytes on disk, so this ties the reported value to what was
    // really written.
    EXPECT_EQ(crc->second, base::Crc32(bytes.data(), bytes.size())) << file.c_str();
  }
  EXPECT_EQ(callback_.crcs.count(L"sub"), 0u) << "folders carry none";
}

TEST_F(UnpackPayloadTest, ReportsFoldersWithTheirFlagAndEveryItemWithTheCount) {
  ASSERT_EQ(Unpack(), base::kStatusOk);
  // Eight items are the five files plus the three folders checked below. The count reported with
  // each item is this total, not a running number.
  ASSERT_EQ(callback_.extracted.size(), 8u);
  std::vector<std::wstring> folders;
  for (const auto& item : callback_.extracted) {
    EXPECT_EQ(item.count, 8u) << item.path.c_str();
    if (item.is_folder) folders.push_back(item.path);
  }
  EXPECT_THAT(folders, UnorderedElementsAre(L"emptydir", L"sub", L"sub\\deep"));
  // The equal size is asserted first because the loop indexes both lists together. Matching
  // indexes then show that items are reported in the order in which they were asked about.
  ASSERT_EQ(callback_.asked.size(), callback_.extracted.size());
  for (size_t i = 0; i < callback_.asked.size(); ++i)
    EXPECT_EQ(callback_.asked[i].index, callback_.extracted[i].index);
}

TEST_F(UnpackPayloadTest, LeavesLibraryAndArchiveInTheWorkFolder) {
  ASSERT_EQ(Unpack(), base::kStatusOk);
  EXPECT_EQ(ReadBytes(work_.With(L"temp.7z")), ResourceBytes(501));
  std::vector<unsigned char> library = ReadBytes(work_.With(L"7z.dll"));
  // Guards the two indexed reads below. Just the signature is checked for the library, whereas the
  // archive has to equal its resource byte for byte.
  ASSERT_GT(library.size(), 2u);
  EXPECT_EQ(library[0], 'M');
  EXPECT_EQ(library[1], 'Z');
}

TEST_F(UnpackPayloadTest, GivesFilesTheArchiveTimesAndAttributes) {
  ASSERT_EQ(Unpack(), base::kStatusOk);
  // 2020-01-02 03:04:05 UTC, the time the fixtures carry.
  SYSTEMTIME expected_system = {2020, 1, 4, 2, 3, 4, 5, 0};
  FILETIME expected;
  // The third field of the structure is the day of the week, 4 for Thursday, which the conversion
  // ignores. The day of the month is the 2 after it.
  ASSERT_TRUE(::SystemTimeToFileTime(&expected_system, &expected));

  for (const wchar_t* name : {L"readonly.txt", L"sub\\deep\\a.dll"}) {
    WIN32_FILE_ATTRIBUTE_DATA info;
    ASSERT_TRUE(::GetFileAttributesExW(Output(name).c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(::CompareFileTime(&info.ftLastWriteTime, &expected), 0) << name;
    EXPECT_EQ(::CompareFileTime(&info.ftCreationTime, &expected), 0) << name;
    // Despite its name, readonly.txt is not read-only in the archive; the item that carries the
    // attribute is locked.txt, checked after the loop.
    EXPECT_FALSE(info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) << name;
  }
  EXPECT_TRUE(::GetFileAttributesW(Output(L"locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  // The count is asserted first because operator[] in the next line would insert a zero time for a
  // missing path.
  ASSERT_EQ(callback_.modified_times.count(L"readonly.txt"), 1u);
  EXPECT_EQ(::CompareFileTime(&callback_.modified_times[L"readonly.txt"], &expected), 0);
}

TEST_F(UnpackPayloadTest, ReplacesAReadOnlyFileLeftByAnEarlierRun) {
  ASSERT_TRUE(::CreateDirectoryW(work_.With(L"temp_files").c_str(), nullptr));
  ASSERT_TRUE(base::WriteFileBytes(Output(L"readonly.txt"), "old", 3));
  // Windows refuses to open a read-only file for writing, so the unpacking has to deal with the
  // attribute before it can put the new contents in place.
  ASSERT_TRUE(::SetFileAttributesW(Output(L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  ASSERT_EQ(Unpack(), base::kStatusOk);
  EXPECT_EQ(ReadBytes(Output(L"readonly.txt")), Text("fresh contents\n"));
}

TEST_F(UnpackPayloadTest, WritesAnItemWithoutPathAsContent) {
  ASSERT_EQ(UnpackArchive(kNameless), base::kStatusOk);
  // The replacement name is also what the callback gets, and it is one of the paths the item path
  // rules accept.
  EXPECT_THAT(callback_.Files(), ElementsAre(L"[Content]"));
  EXPECT_EQ(ReadBytes(Output(L"[Content]")), Text("fresh contents\n"));
}

TEST_F(UnpackPayloadTest, ADamagedItemFailsTheExtractionButIsStillReported) {
  // A bad item does not end the run: all four files are still reported in archive order, and the
  // failure shows in the final status and in the end report.
  ASSERT_EQ(UnpackArchive(kCrcError), base::kStatusExtraction);
  EXPECT_FALSE(callback_.end_success);
  EXPECT_THAT(callback_.Files(), ElementsAre(L"f1.txt", L"f2.txt", L"f3.txt", L"f4.txt"));
  EXPECT_EQ(ReadBytes(Output(L"f1.txt")), Text("first file\n"));
  // The odd case is what the fixture yields and is pinned as it stands, so do not tidy it.
  EXPECT_EQ(ReadBytes(Output(L"f2.txt")), Text("sECOND-FILE-MARKER\n"));
  EXPECT_EQ(ReadBytes(Output(L"f4.txt")), Text("fourth file\n"));
}

TEST_F(UnpackPayloadTest, WritesNothingOutsideTheOutputFolder) {
  // Refused items are passed over and do not count as a failure, hence the OK status.
  ASSERT_EQ(UnpackArchive(kEscaping), base::kStatusOk);
  EXPECT_THAT(callback_.Files(), ElementsAre(L"good.txt"));
  EXPECT_THAT(callback_.asked.size(), 1u) << "refused items are not offered to the caller";
  EXPECT_EQ(ReadBytes(Output(L"good.txt")), Text("inside\n"));

  std::vector<std::wstring> written;
  testing_support::ListFiles(work_.path(), L"", &written);
  // Lists the whole work folder and not just temp_files, so a file that climbed one level up would
  // be found next to the library and the archive.
  EXPECT_THAT(written, UnorderedElementsAre(L"7z.dll", L"temp.7z", L"temp_files\\good.txt"));
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // These are places beyond the work folder, which the listing above cannot see. The last path has
  // no drive and so means the root of the current one.
  for (const std::wstring& path :
       {std::wstring(temp) + L"evil1.txt", std::wstring(temp) + L"evil3.txt",
        std::wstring(L"C:\\evil4.txt"), std::wstring(L"C:\\abs\\evil2.txt"),
        std::wstring(L"\\abs\\evil2.txt")})
    EXPECT_FALSE(base::PathExists(path)) << path.c_str();
}

TEST_F(UnpackPayloadTest, SkipsAnItemTheCallerDeclines) {
  // Declining an item is not an error: the status stays OK and the other four of the five files
  // are reported.
  callback_.answers[L"readonly.txt"] = data::kSkipItem;
  ASSERT_EQ(Unpack(), base::kStatusOk);
  EXPECT_FALSE(base::PathExists(Output(L"readonly.txt")));
  auto files = callback_.Files();
  EXPECT_EQ(std::count(files.begin(), files.end(), L"readonly.txt"), 0);
  EXPECT_EQ(files.size(), 4u);
}

TEST_F(UnpackPayloadTest, StopsWhenTheCallerAborts) {
  // An abort gives the same status as a failed extraction. The end is still reported once, so a
  // caller can rely on it to finish its own state.
  callback_.answers[L"locked.txt"] = data::kAbortExtraction;
  EXPECT_EQ(Unpack(), base::kStatusExtraction);
  EXPECT_FALSE(base::PathExists(Output(L"locked.txt")));
  EXPECT_EQ(callback_.ends, 1);
  EXPECT_FALSE(callback_.end_success);
}

struct FailureCase {
  const char* name;
  int archive_id;
  int library_id;
  // The table holds plain numbers, so changing the value of a status constant breaks these cases.
  int status;
};

class UnpackPayloadFailureTest : public UnpackPayloadTest,
                                 public testing::WithParamInterface<FailureCase> {};

TEST_P(UnpackPayloadFailureTest, GivesTheStatusOfTheStepThatFailed) {
  data::PayloadSources sources;
  sources.archive_id = GetParam().archive_id;
  sources.library_id = GetParam().library_id;
  EXPECT_EQ(Unpack(sources), GetParam().status);
  EXPECT_TRUE(callback_.Files().empty());
  // This branch applies where the library had loaded and the archive was the problem. TearDown
  // then does the unloading.
  if (GetParam().status == base::kStatusExtraction) {
    EXPECT_NE(data::ArchiveLibrary(), nullptr) << "a failed extraction keeps the library";
  }
}

// Each row breaks one source and keeps the other good: 500 is the working library and 501 the
// working archive. Library trouble gives 116, a missing archive resource 118, and an archive that
// cannot be read 117.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackPayloadFailureTest,
    testing::Values(FailureCase{"EncryptedData", kEncrypted, 500, 117},
                    FailureCase{"EncryptedHeaders", kEncryptedHeaders, 500, 117},
                    FailureCase{"NotAnArchive", kNotAnArchive, 500, 117},
                    FailureCase{"ArchiveResourceMissing", kAbsent, 500, 118},
                    FailureCase{"LibraryResourceMissing", 501, kAbsent, 116},
                    FailureCase{"LibraryDamaged", 501, kDamagedHandler, 116}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(UnpackPayloadTest, WritesADamagedLibraryRawAndFailsToLoadIt) {
  data::PayloadSources sources;
  sources.library_id = kDamagedHandler;
  EXPECT_EQ(Unpack(sources), base::kStatusArchiveLibrary);
  // The bytes reach the disk unchanged even though they cannot be loaded, and the flag stays false
  // because loading is what sets it.
  EXPECT_EQ(ReadBytes(work_.With(L"7z.dll")), ResourceBytes(kDamagedHandler));
  EXPECT_FALSE(library_loaded_);
  EXPECT_EQ(data::ArchiveLibrary(), nullptr);
}

TEST_F(UnpackPayloadTest, FailsWithLibraryStatusWhenTheWorkFolderIsMissing) {
  // A missing work folder shows up with the library status and not the folder status, and the run
  // does not create the folder itself.
  EXPECT_EQ(data::UnpackPayload(work_.With(L"absent\\"), &library_loaded_, &callback_),
            base::kStatusArchiveLibrary);
  EXPECT_FALSE(base::PathExists(work_.With(L"absent")));
}

TEST_F(UnpackPayloadTest, FailsWithFolderStatusWhenTheOutputFolderCannotBeMade) {
  // A file in the place of the output folder: no folder can be created there.
  ASSERT_TRUE(base::WriteFileBytes(work_.With(L"temp_files"), "x", 1));
  EXPECT_EQ(Unpack(), base::kStatusFolderNotWritable);
  // No archive file may be left behind, so the output folder has to be settled before the archive
  // is written out.
  EXPECT_FALSE(base::PathExists(work_.With(L"temp.7z")));
}

TEST_F(UnpackPayloadTest, KeepsALibraryThatIsAlreadyLoaded) {
  ASSERT_TRUE(data::PrepareArchiveLibrary(work_folder(), &library_loaded_));
  HMODULE first = data::ArchiveLibrary();
  ScratchFolder other;
  bool other_loaded = false;
  // The loaded library serves the whole process. A second call with another folder sets its own
  // flag, keeps the same module and writes no second copy.
  EXPECT_TRUE(data::PrepareArchiveLibrary(other.path() + L"\\", &other_loaded));
  EXPECT_TRUE(other_loaded);
  EXPECT_EQ(data::ArchiveLibrary(), first);
  EXPECT_FALSE(base::PathExists(other.With(L"7z.dll")));
}

TEST_F(UnpackPayloadTest, PreparesAgainAfterTheLibraryWasUnloaded) {
  ASSERT_EQ(Unpack(), base::kStatusOk);
  ASSERT_EQ(data::ArchiveLibrary(), nullptr);
  // The flag is still true from the finished run while the module is gone, so preparing must go by
  // the real module. Trusting the flag would leave nothing loaded.
  ASSERT_TRUE(library_loaded_);
  EXPECT_TRUE(data::PrepareArchiveLibrary(work_folder(), &library_loaded_));
  EXPECT_NE(data::ArchiveLibrary(), nullptr);
}

}  // namespace
