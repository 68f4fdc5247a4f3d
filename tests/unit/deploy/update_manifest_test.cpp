#include "engine/update_manifest.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/strings.h"
#include "support/file_scratch.h"

namespace {

data::CIniTable Manifest(const std::wstring& text) {
  data::CIniTable table;
  const std::wstring with_bom = L"\uFEFF" + text;
  table.LoadBytes(with_bom.data(), with_bom.size() * sizeof(wchar_t));
  return table;
}

std::wstring Profile(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[512] = {};
  ::GetPrivateProfileStringW(section, key, L"<none>", value, 512, file.c_str());
  return value;
}

const wchar_t kManifest[] =
    L"[iniopt]\r\nver=2\r\n"
    L"[FeedBack.ini]\r\nver=1.0.0.1005\r\npath=%productpath%\\FeedBack.ini\r\nmd5=\r\n"
    L"[NvSafeMain.exe]\r\nver=3.0.2.1024\r\npath=%ProductPath%\\NvSafeMain.EXE\r\nmd5=abc\r\n"
    L"[NoVersion.dat]\r\npath=%productpath%\\Data\\NoVersion.dat\r\n";

TEST(WriteUpdateManifest, CopiesVersionAndExpandedLowerCasePath) {
  testing_support::ScratchFolder scratch;
  const std::wstring dir = scratch.With(L"Tovren Brightwall");
  ::CreateDirectoryW(dir.c_str(), nullptr);
  engine::WriteUpdateManifest(Manifest(kManifest), dir);
  const std::wstring out = dir + L"\\updatecfg.ini";
  ASSERT_TRUE(base::IsFile(out));

  struct Row {
    const wchar_t* section;
    const wchar_t* ver;
    std::wstring path;
  };
  const Row rows[] = {
      {L"iniopt", L"2", L""},
      {L"FeedBack.ini", L"1.0.0.1005", dir + L"\\feedback.ini"},
      {L"NvSafeMain.exe", L"3.0.2.1024", dir + L"\\nvsafemain.exe"},
      {L"NoVersion.dat", L"", dir + L"\\data\\noversion.dat"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Profile(out, row.section, L"ver"), row.ver) << base::WideToUtf8(row.section);
    EXPECT_EQ(Profile(out, row.section, L"path"), row.path) << base::WideToUtf8(row.section);
    EXPECT_EQ(Profile(out, row.section, L"md5"), L"<none>");
  }

  // Sections follow the manifest's order, the format section first.
  wchar_t names[1024] = {};
  const DWORD n = ::GetPrivateProfileSectionNamesW(names, 1024, out.c_str());
  std::vector<std::wstring> order;
  for (const wchar_t* p = names; p < names + n && *p; p += wcslen(p) + 1) order.push_back(p);
  EXPECT_EQ(order, (std::vector<std::wstring>{L"iniopt", L"FeedBack.ini", L"NvSafeMain.exe",
                                               L"NoVersion.dat"}));
}

TEST(WriteUpdateManifest, ReadsTheProgramsOwnManifestResource) {
  // The test program carries a two-section manifest as its FILE/505.
  testing_support::ScratchFolder scratch;
  engine::WriteUpdateManifest(scratch.path());
  const std::wstring out = scratch.With(L"updatecfg.ini");
  EXPECT_EQ(Profile(out, L"iniopt", L"ver"), L"2");
  EXPECT_EQ(Profile(out, L"FeedBack.ini", L"ver"), L"1.0.0.1005");
  EXPECT_EQ(Profile(out, L"FeedBack.ini", L"path"), scratch.path() + L"\\feedback.ini");
}

}  // namespace
