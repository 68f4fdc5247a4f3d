// The installer's own embedded handler library and payload archive, unpacked as the
// install worker unpacks them, must reproduce the files they were built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "base/strings.h"
#include "data/archive_library.h"
#include "data/payload.h"
#include "payload/recording_callback.h"
#include "support/scratch_folder.h"

namespace {

using testing_support::FileDigest;
using testing_support::ScratchFolder;

// A build-machine path as the test sees it through Wine's drive for the root folder.
std::wstring HostPath(const char* unix_path) {
  std::wstring path = L"Z:" + base::Utf8ToWide(unix_path);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

class EmbeddedPayloadTest : public testing::Test {
 protected:
  void TearDown() override { data::UnloadArchiveLibrary(); }
  ScratchFolder work_;
  bool library_loaded_ = false;
  payload_test::RecordingCallback callback_;
};

TEST_F(EmbeddedPayloadTest, ReproducesTheHandlerTheArchiveAndEveryProductFile) {
  ASSERT_EQ(data::UnpackPayload(work_.path() + L"\\", &library_loaded_, &callback_),
            base::kStatusOk);

  EXPECT_EQ(FileDigest(work_.With(L"7z.dll")), FileDigest(HostPath(BW_TEST_HANDLER_DLL)));
  EXPECT_EQ(FileDigest(work_.With(L"temp.7z")),
            FileDigest(HostPath(BW_TEST_RES_DIR) + L"\\payload.7z"));

  const std::wstring product = HostPath(BW_TEST_PRODUCT_DIR);
  std::vector<std::wstring> expected;
  testing_support::ListFiles(product, L"", &expected);
  ASSERT_FALSE(expected.empty());
  std::vector<std::wstring> reported = callback_.Files();
  std::sort(expected.begin(), expected.end());
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, expected);

  size_t mismatches = 0;
  for (const std::wstring& name : expected) {
    const std::wstring unpacked = work_.With(L"temp_files\\" + name);
    if (FileDigest(unpacked) == FileDigest(product + L"\\" + name)) continue;
    ADD_FAILURE() << "differs: " << base::WideToUtf8(name);
    if (++mismatches == 10) break;
  }
}

}  // namespace
