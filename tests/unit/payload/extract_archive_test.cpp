// Extraction through the real archive handler names the cause of each failure.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "data/archive_library.h"
#include "data/extract_archive.h"
#include "payload/recording_callback.h"
#include "support/scratch_folder.h"

namespace {

using testing_support::ResourceBytes;
using testing_support::ScratchFolder;

constexpr int kTree = 501;
constexpr int kCrcError = 602;
constexpr int kNotAnArchive = 606;

class ExtractArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    bool loaded = false;
    ASSERT_TRUE(data::PrepareArchiveLibrary(work_.path() + L"\\", &loaded));
  }
  void TearDown() override { data::UnloadArchiveLibrary(); }

  std::wstring Archive(int id) const {
    const std::wstring path = work_.With(L"archive_" + std::to_wstring(id) + L".7z");
    const std::vector<unsigned char> bytes = ResourceBytes(id);
    base::WriteFileBytes(path, bytes.data(), bytes.size());
    return path;
  }
  HRESULT Extract(const std::wstring& archive, const std::wstring& output = L"out") {
    return data::ExtractArchive(archive, work_.With(output), &callback_);
  }

  ScratchFolder work_;
  payload_test::RecordingCallback callback_;
};

TEST_F(ExtractArchiveTest, EachFailureKeepsItsCause) {
  struct Case {
    const char* what;
    std::wstring archive;
    HRESULT expected;
  };
  const Case cases[] = {
      {"a whole archive", Archive(kTree), S_OK},
      {"a damaged item", Archive(kCrcError), HRESULT_FROM_WIN32(ERROR_CRC)},
      {"not an archive", Archive(kNotAnArchive), HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT)},
      {"no archive file", work_.With(L"absent.7z"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
  };
  int round = 0;
  for (const Case& c : cases)
    EXPECT_EQ(Extract(c.archive, L"out" + std::to_wstring(++round)), c.expected) << c.what;
}

TEST_F(ExtractArchiveTest, TheCallersAbortIsTheAnswer) {
  callback_.answers[L"locked.txt"] = data::kAbortExtraction;
  EXPECT_EQ(Extract(Archive(kTree)), E_ABORT);
}

TEST_F(ExtractArchiveTest, AnItemThatCannotBeWrittenGivesItsWindowsError) {
  // A folder where a file of the archive goes: it can be neither opened nor replaced.
  ASSERT_TRUE(::CreateDirectoryW(work_.With(L"out").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(work_.With(L"out\\locked.txt").c_str(), nullptr));
  EXPECT_EQ(Extract(Archive(kTree)), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
}

TEST_F(ExtractArchiveTest, WithoutTheLibraryNothingIsOpened) {
  data::UnloadArchiveLibrary();
  EXPECT_EQ(Extract(Archive(kTree)), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(callback_.begins, 0);
}

}  // namespace
