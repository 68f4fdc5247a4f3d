/*
 * Checks how the update manifest is turned into updatecfg.ini in the product folder. Manifests are
 * built in memory, or taken from the test program's own resource, and passed to
 * WriteUpdateManifest. The result is mostly read back through the Windows profile API, so the
 * tests see what another reader of the ini file would see. One test compares raw bytes instead,
 * and the last one starts from a file that already exists.
 */
#include "engine/update_manifest.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/strings.h"
#include "support/file_scratch.h"

namespace {

// The table is loaded from bytes, so the text gets a UTF-16 byte order mark in front and the
// length is given in bytes, not characters.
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

// The sections differ on purpose: iniopt has no path, NoVersion.dat has no ver, the placeholder
// comes in two spellings, and the md5 keys must not reach the output.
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
  // A value the manifest lacks is still written, as an empty one. The path is lower-cased before
  // the folder is put in: "%ProductPath%\NvSafeMain.EXE" becomes "%productpath%\nvsafemain.exe",
  // and the folder then keeps its own capitals.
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
  // The names come back as zero-terminated strings one after another, closed by an empty one; the
  // bound n also ends the walk if the buffer holds nothing.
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

// The file written in one piece holds the bytes the profile API itself writes, key by
// key, into a new file; a section named twice keeps its first place and its last values.
TEST(WriteUpdateManifest, WritesANewFileAsTheProfileApiWould) {
  testing_support::ScratchFolder scratch;
  // The accented letter ends up in every expanded path, so the byte comparison also covers how
  // characters outside ASCII are encoded.
  const std::wstring ours = scratch.With(L"ours \u00e9");
  const std::wstring api = scratch.With(L"api \u00e9");
  ::CreateDirectoryW(ours.c_str(), nullptr);
  ::CreateDirectoryW(api.c_str(), nullptr);
  // Section names ignore case, so this repeats FeedBack.ini. The output must show ver 1.0.0.2000
  // and the fb2.ini path at the place of the first FeedBack.ini section.
  const std::wstring manifest = std::wstring(kManifest) +
                                L"[feedback.INI]\r\nver=1.0.0.2000\r\npath=%productpath%\\fb2.ini\r\n";
  engine::WriteUpdateManifest(Manifest(manifest), ours);

  const std::wstring reference = api + L"\\updatecfg.ini";
  const data::CIniTable table = Manifest(manifest);
  for (const std::wstring& section : table.Sections()) {
    std::wstring path = base::ToLower(table.GetString(section, L"path"));
    // Lower-casing first lets one spelling of the placeholder match them all; 13 is its length.
    // The loop ends because the inserted folder does not contain the placeholder.
    for (size_t at; (at = path.find(L"%productpath%")) != std::wstring::npos;)
      path.replace(at, 13, ours);
    ::WritePrivateProfileStringW(section.c_str(), L"ver", table.GetString(section, L"ver").c_str(),
                                 reference.c_str());
    ::WritePrivateProfileStringW(section.c_str(), L"path", path.c_str(), reference.c_str());
  }
  // Raw bytes are compared because reading both files through the profile API would hide
  // differences in encoding, line ends and key order.
  std::vector<unsigned char> written, expected;
  ASSERT_TRUE(base::ReadFileBytes(ours + L"\\updatecfg.ini", &written));
  ASSERT_TRUE(base::ReadFileBytes(reference, &expected));
  EXPECT_EQ(std::string(written.begin(), written.end()), std::string(expected.begin(), expected.end()));
}

TEST(WriteUpdateManifest, KeepsWhatAnEarlierFileHeldBesideTheNewValues) {
  testing_support::ScratchFolder scratch;
  const std::wstring out = scratch.With(L"updatecfg.ini");
  const char earlier[] = "[Other.dll]\r\nver=9\r\n[FeedBack.ini]\r\nver=0.1\r\nmd5=kept\r\n";
  // One is taken off the size so that the literal's closing zero does not end up in the file.
  ASSERT_TRUE(base::WriteFileBytes(out, earlier, sizeof(earlier) - 1));
  engine::WriteUpdateManifest(Manifest(kManifest), scratch.path());
  EXPECT_EQ(Profile(out, L"Other.dll", L"ver"), L"9");
  // FeedBack.ini is in both the old file and the manifest, so the merge works key by key: ver is
  // replaced, while md5 keeps its old value.
  EXPECT_EQ(Profile(out, L"FeedBack.ini", L"md5"), L"kept");
  EXPECT_EQ(Profile(out, L"FeedBack.ini", L"ver"), L"1.0.0.1005");
  EXPECT_EQ(Profile(out, L"NvSafeMain.exe", L"path"), scratch.path() + L"\\nvsafemain.exe");
}

}  // namespace
