#include <gtest/gtest.h>

#include "base/files.h"
#include "system/file_version.h"

namespace {

using namespace system_info;

TEST(FileVersion, ReadsTheOwnVersionResource) {
  const std::wstring self = base::ModulePath();
  DWORD ms = 0, ls = 0;
  ASSERT_TRUE(GetFileVersion(self, &ms, &ls));
  EXPECT_EQ(ms, 0x00010002u);
  EXPECT_EQ(ls, 0x00030004u);
  EXPECT_EQ(FormatFileVersion(self), L"1.2.3.4");
  wchar_t name[64] = {};
  ASSERT_TRUE(GetProductName(self, name, 64));
  EXPECT_STREQ(name, L"Brightwall Test (Enterprise)");
  EXPECT_EQ(GetProductEdition(self), L"Enterprise");
  wchar_t small[10] = {};
  ASSERT_TRUE(GetProductName(self, small, 10));
  EXPECT_STREQ(small, L"Brightwal");
}

TEST(FileVersion, MissingFileOrResource) {
  DWORD ms = 7, ls = 7;
  const std::wstring missing = L"C:\\bw-no-such-file.dll";
  EXPECT_FALSE(GetFileVersion(missing, &ms, &ls));
  EXPECT_EQ(FormatFileVersion(missing), L"");
  EXPECT_EQ(GetProductEdition(missing), L"Professional");
  wchar_t name[8] = L"x";
  EXPECT_FALSE(GetProductName(missing, name, 8));
}

}  // namespace
