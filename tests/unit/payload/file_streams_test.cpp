#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/com_object.h"
#include "base/com_ptr.h"
#include "base/last_error.h"
#include "data/in_file_stream.h"
#include "data/out_file_stream.h"
#include "support/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

// Error 5 becomes 0x80070005, the Win32 facility 7 with the code in the low word. A last error of
// 0 has to become E_FAIL, because a plain conversion would give S_OK and turn a failure into
// success. A value that is already a failing HRESULT passes through unchanged.
TEST(LastError, MapsCodesTheWayTheHandlerExpects) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(base::HResultFromLastError(), static_cast<HRESULT>(0x80070005));
  ::SetLastError(0);
  EXPECT_EQ(base::HResultFromLastError(), E_FAIL);
  ::SetLastError(static_cast<DWORD>(E_OUTOFMEMORY));
  EXPECT_EQ(base::HResultFromLastError(), E_OUTOFMEMORY);
}

// The ten digits of the test file equal their own offsets, so a byte that was read tells directly
// where the read took place.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = scratch_.With(L"data.bin");
    ASSERT_TRUE(base::WriteFileBytes(path_, "0123456789", 10));
  }
  ScratchFolder scratch_;
  std::wstring path_;
};

TEST_F(FileStreamTest, InputSeeksFromEachOriginAndReads) {
  base::ComPtr<data::CInFileStream> in = base::MakeComObject<data::CInFileStream>();
  ASSERT_TRUE(in->Open(path_));
  UINT64 size = 0;
  ASSERT_EQ(in->GetSize(&size), S_OK);
  EXPECT_EQ(size, 10u);

  struct SeekCase {
    INT64 offset;
    UINT32 origin;
    UINT64 position;
    char next;
  };
  for (const SeekCase& c : {SeekCase{3, 0, 3, '3'}, SeekCase{2, 1, 6, '6'}, SeekCase{-2, 2, 8, '8'},
                            SeekCase{0, 0, 0, '0'}}) {
    UINT64 position = 99;
    ASSERT_EQ(in->Seek(c.offset, c.origin, &position), S_OK);
    EXPECT_EQ(position, c.position);
    char byte = 0;
    UINT32 read = 0;
    ASSERT_EQ(in->Read(&byte, 1, &read), S_OK);
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(byte, c.next);
  }
  EXPECT_EQ(in->Seek(0, 3, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_NE(in->Seek(-20, 0, nullptr), S_OK);

  ASSERT_EQ(in->Seek(8, 0, nullptr), S_OK);
  char rest[16] = {};
  UINT32 read = 0;
  ASSERT_EQ(in->Read(rest, sizeof(rest), &read), S_OK);
  EXPECT_EQ(std::string(rest, read), "89");
  ASSERT_EQ(in->Read(rest, sizeof(rest), &read), S_OK);
  EXPECT_EQ(read, 0u) << "reading at the end gives nothing";
}

TEST_F(FileStreamTest, InputAnswersOnlyItsInterfaces) {
  base::ComPtr<data::CInFileStream> in = base::MakeComObject<data::CInFileStream>();
  for (const GUID& iid :
       {IID_IUnknown, data::sevenzip::kIidInStream, data::sevenzip::kIidSequentialInStream,
        data::sevenzip::kIidStreamGetSize}) {
    base::ComPtr<IUnknown> object;
    EXPECT_EQ(in->QueryInterface(iid, object.put_void()), S_OK);
    EXPECT_TRUE(object);
  }
  base::ComPtr<IUnknown> none;
  EXPECT_EQ(in->QueryInterface(data::sevenzip::kIidOutStream, none.put_void()), E_NOINTERFACE);
  EXPECT_FALSE(none);
}

TEST_F(FileStreamTest, InputOfAMissingFileDoesNotOpen) {
  base::ComPtr<data::CInFileStream> in = base::MakeComObject<data::CInFileStream>();
  EXPECT_FALSE(in->Open(scratch_.With(L"absent.bin")));
  UINT32 read = 7;
  char byte;
  EXPECT_NE(in->Read(&byte, 1, &read), S_OK);
  EXPECT_EQ(read, 0u);
}

TEST_F(FileStreamTest, OutputCountsBytesAndResizesKeepingThePosition) {
  const std::wstring out_path = scratch_.With(L"out.bin");
  base::ComPtr<data::COutFileStream> out = base::MakeComObject<data::COutFileStream>();
  ASSERT_TRUE(out->CreateNew(out_path));
  UINT32 written = 0;
  ASSERT_EQ(out->Write("abcdef", 6, &written), S_OK);
  EXPECT_EQ(written, 6u);
  ASSERT_EQ(out->SetSize(4), S_OK);
  UINT64 position = 0;
  ASSERT_EQ(out->Seek(0, 1, &position), S_OK);
  EXPECT_EQ(position, 6u) << "set-size returns to where the stream was";
  ASSERT_EQ(out->Seek(-1, 2, &position), S_OK);
  EXPECT_EQ(position, 3u);
  ASSERT_EQ(out->Write("XY", 2, &written), S_OK);
  EXPECT_EQ(out->bytes_written(), 8u);
  EXPECT_EQ(out->Seek(0, 7, nullptr), STG_E_INVALIDFUNCTION);
  ASSERT_EQ(out->Close(), S_OK);
  EXPECT_FALSE(out->is_open());
  EXPECT_EQ(testing_support::ReadBytes(out_path),
            (std::vector<unsigned char>{'a', 'b', 'c', 'X', 'Y'}));
  EXPECT_NE(out->Write("z", 1, &written), S_OK);
}

TEST_F(FileStreamTest, OutputLetsOthersReadButNotWrite) {
  const std::wstring out_path = scratch_.With(L"shared.bin");
  base::ComPtr<data::COutFileStream> out = base::MakeComObject<data::COutFileStream>();
  ASSERT_TRUE(out->CreateNew(out_path));
  base::UniqueFileHandle reader(::CreateFileW(out_path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reader.valid());
  base::UniqueFileHandle writer(::CreateFileW(out_path.c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(writer.valid());
}

TEST_F(FileStreamTest, OutputRefusesAFileThatIsAlreadyThere) {
  const std::wstring out_path = scratch_.With(L"there.bin");
  scratch_.WriteFile(L"there.bin", "old");
  base::ComPtr<data::COutFileStream> out = base::MakeComObject<data::COutFileStream>();
  EXPECT_FALSE(out->CreateNew(out_path));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(testing_support::ReadBytes(out_path), (std::vector<unsigned char>{'o', 'l', 'd'}));
}

}  // namespace
