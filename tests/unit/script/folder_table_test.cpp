/*
 * Checks how folder names turn into paths: shell folders, Office install folders, COM server
 * folders and the product folder. The first fixture plants registry values and an Office folder
 * and builds one table from them, in which its tests look names up. ResolveFolder is tried without
 * that table, and finds its class folders through keys planted afresh for each test. What a 32-bit
 * process sees on 64-bit Windows differs from a 32-bit system, so several expected results branch
 * on IsWow64Process.
 */
#include "script/folder_table.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>

#include "script/product_path.h"
#include "system/platform.h"
#include "system/reg_target.h"
#include "support/scratch_key.h"
#include "test_support.h"

namespace {

using script::FolderTable;

// FALSE keeps the shell from creating a missing folder; a failed call gives an empty string, which
// the row test expects as an absent name.
std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
  return path;
}

// A row such as 14.0, Word becomes the Path value under
// SOFTWARE\Microsoft\Office\14.0\Word\InstallRoot, in the 64-bit view if use64 is set.
struct PlantedRoot {
  const wchar_t* version;
  const wchar_t* app;
  bool use64;
  const wchar_t* path;
};

// Install roots as Office records them, one with and one without the final backslash,
// one empty, one only in the 64-bit view.
const PlantedRoot kPlanted[] = {
    {L"14.0", L"Word", false, L"C:\\Program Files\\Microsoft Office\\Office14\\"},
    {L"9.0", L"Common", false, L"C:\\Office2000"},
    {L"11.0", L"Excel", false, L""},
    {L"14.0", L"PowerPoint", true, L"C:\\Office64\\PP14\\"},
    {L"15.0", L"Visio", true, L"C:\\Office64\\Visio15"},
    {L"15.0", L"OneNote", false, L"C:\\Office15\\OneNote\\"},
};

// The members are static because the table is built once for the suite; tests must leave it
// unchanged, since all of them share it.
class FolderTableTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    office_key_ = std::make_unique<testing_support::ScratchKey>(HKEY_LOCAL_MACHINE,
                                                                L"SOFTWARE\\Microsoft\\Office");
    for (const auto& p : kPlanted) {
      // A 32-bit Windows has one view: the 64-bit rows would overwrite the others.
      if (p.use64 && !system_info::IsWow64Process()) continue;
      std::wstring key = std::wstring(L"SOFTWARE\\Microsoft\\Office\\") + p.version + L"\\" +
                         p.app + L"\\InstallRoot";
      system_info::RegTarget(HKEY_LOCAL_MACHINE, key, L"Path", p.use64).WriteString(p.path);
    }
    std::wstring common = ShellFolder(CSIDL_PROGRAM_FILES_COMMON);
    office12_ = common + L"\\Microsoft Shared\\OFFICE12";
    ::CreateDirectoryW((common + L"\\Microsoft Shared").c_str(), nullptr);
    created_office12_ = ::CreateDirectoryW(office12_.c_str(), nullptr) != FALSE;
    // Built last, so that it finds the planted values and the OFFICE12 folder already in place.
    script::BuildFolderTable(&table_);
  }
  static void TearDownTestSuite() {
    office_key_.reset();
    if (created_office12_) ::RemoveDirectoryW(office12_.c_str());
  }
  // LookupFolder overwrites the name with the folder it finds, hence the copy.
  static std::wstring Lookup(const std::wstring& name, bool use64 = false) {
    std::wstring value = name;
    return script::LookupFolder(table_, &value, use64) ? value : L"<none>";
  }

  static std::unique_ptr<testing_support::ScratchKey> office_key_;
  static FolderTable table_;
  static std::wstring office12_;
  static bool created_office12_;
};

std::unique_ptr<testing_support::ScratchKey> FolderTableTest::office_key_;
FolderTable FolderTableTest::table_;
std::wstring FolderTableTest::office12_;
bool FolderTableTest::created_office12_ = false;

TEST_F(FolderTableTest, ShellFolderRowsMatchTheShell) {
  const std::pair<const wchar_t*, int> rows[] = {
      {L"desktop", CSIDL_DESKTOP},
      {L"programs", CSIDL_PROGRAMS},
      {L"personal", CSIDL_PERSONAL},
      {L"appdata", CSIDL_APPDATA},
      {L"favorites", CSIDL_FAVORITES},
      {L"startup", CSIDL_STARTUP},
      {L"recent", CSIDL_RECENT},
      {L"sendto", CSIDL_SENDTO},
      {L"startmenu", CSIDL_STARTMENU},
      {L"desktopdirectory", CSIDL_DESKTOPDIRECTORY},
      {L"fonts", CSIDL_FONTS},
      {L"cookies", CSIDL_COOKIES},
      {L"history", CSIDL_HISTORY},
      {L"windows", CSIDL_WINDOWS},
      {L"mypictures", CSIDL_MYPICTURES},
      {L"common_startmenu", CSIDL_COMMON_STARTMENU},
      {L"common_programs", CSIDL_COMMON_PROGRAMS},
      {L"common_startup", CSIDL_COMMON_STARTUP},
      {L"common_desktopdirectory", CSIDL_COMMON_DESKTOPDIRECTORY},
      {L"common_documents", CSIDL_COMMON_DOCUMENTS},
      {L"common_appdata", CSIDL_COMMON_APPDATA},
      {L"system", CSIDL_SYSTEM},
      {L"system(x86)", CSIDL_SYSTEM},
      {L"system(x64)", CSIDL_SYSTEM},
      {L"programfiles", CSIDL_PROGRAM_FILES},
      {L"programfiles(x86)", CSIDL_PROGRAM_FILES},
      {L"commonfiles", CSIDL_PROGRAM_FILES_COMMON},
      {L"commonfiles(x86)", CSIDL_PROGRAM_FILES_COMMON},
  };
  for (const auto& row : rows) {
    std::wstring expected = ShellFolder(row.second);
    EXPECT_EQ(Lookup(row.first), expected.empty() ? L"<none>" : expected) << row.first;
  }
  EXPECT_EQ(Lookup(L"DESKTOP"), Lookup(L"desktop"));
  EXPECT_EQ(Lookup(L"Desktop"), Lookup(L"desktop"));
}

TEST_F(FolderTableTest, DriveRootAndWindowsFolder) {
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  // C:\Windows cut to three characters leaves C:\, so the drive root keeps its backslash while the
  // Windows folder has none.
  EXPECT_EQ(Lookup(L"systemroot"), std::wstring(windows).substr(0, 3));
  EXPECT_EQ(Lookup(L"systemroot").back(), L'\\');
  EXPECT_NE(Lookup(L"windows").back(), L'\\');
}

TEST_F(FolderTableTest, SixtyFourBitProgramFolders) {
  const std::wstring x86 = ShellFolder(CSIDL_PROGRAM_FILES);
  // With no 64-bit side the (x64) names are missing from the table, yet use64 is no error: the
  // plain name gives the ordinary folder.
  if (!system_info::IsWow64Process()) {
    EXPECT_EQ(Lookup(L"programfiles(x64)"), L"<none>");
    EXPECT_EQ(Lookup(L"commonfiles(x64)"), L"<none>");
    EXPECT_EQ(Lookup(L"programfiles", true), x86);
    return;
  }
  // Takes off the blank and the (x86), 6 characters: C:\Program Files (x86) becomes C:\Program
  // Files.
  const std::wstring x64 = x86.substr(0, x86.size() - 6);
  // A name without a suffix follows use64; one with (x64) gives the 64-bit folder even when the
  // flag is off.
  EXPECT_EQ(Lookup(L"programfiles(x64)"), x64);
  EXPECT_EQ(Lookup(L"programfiles", true), x64);
  EXPECT_EQ(Lookup(L"programfiles", false), x86);
  EXPECT_EQ(Lookup(L"commonfiles", true), x64 + L"\\Common Files");
  EXPECT_EQ(Lookup(L"%office2010x64sharedir%"), x64 + L"\\Common Files\\Microsoft Shared");
  EXPECT_EQ(Lookup(L"%office2013x64sharedir%"), x64 + L"\\Common Files\\Microsoft Shared");
}

TEST_F(FolderTableTest, OfficeMacros) {
  // The planted path ends in a backslash, and the table gives it without.
  EXPECT_EQ(Lookup(L"%word2010dir%"), L"C:\\Program Files\\Microsoft Office\\Office14");
  EXPECT_EQ(Lookup(L"%Word2010Dir%"), L"C:\\Program Files\\Microsoft Office\\Office14");
  // The percent signs belong to the name.
  EXPECT_EQ(Lookup(L"word2010dir"), L"<none>");
  EXPECT_EQ(Lookup(L"%office2000dir%"), L"C:\\Office2000");
  // The planted Excel path is empty, which counts as not installed.
  EXPECT_EQ(Lookup(L"%excel2003dir%"), L"<none>");
  EXPECT_EQ(Lookup(L"%onenote2013dir%"), L"C:\\Office15\\OneNote");
  if (system_info::IsWow64Process()) {
    // The place of x64 differs between the names: before the year for PowerPoint, after it for
    // Visio. PowerPoint's name spelled the Visio way, tried below, must fail.
    EXPECT_EQ(Lookup(L"%powerpointx642010dir%"), L"C:\\Office64\\PP14");
    EXPECT_EQ(Lookup(L"%visio2013x64dir%"), L"C:\\Office64\\Visio15");
  }
  EXPECT_EQ(Lookup(L"%powerpoint2010x64dir%"), L"<none>");
  // PowerPoint is planted only in the 64-bit view, which the 32-bit name doesn't fall back to.
  EXPECT_EQ(Lookup(L"%powerpoint2010dir%"), L"<none>");
  EXPECT_EQ(Lookup(L"%office2007commdir%"), office12_);
  // The fixture doesn't make this folder, so the answer depends on the machine: the name is found
  // only if OFFICE15 exists.
  EXPECT_EQ(
      Lookup(L"%office2013commdir%"),
      ::GetFileAttributesW(
          (ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Microsoft Shared\\OFFICE15").c_str()) ==
              INVALID_FILE_ATTRIBUTES
          ? L"<none>"
          : ShellFolder(CSIDL_PROGRAM_FILES_COMMON) + L"\\Microsoft Shared\\OFFICE15");
}

TEST(ResolveFolder, ProcessTableAndEdgeNames) {
  std::wstring name = L"DeskTop";
  ASSERT_TRUE(script::ResolveFolder(&name, false));
  EXPECT_EQ(name, ShellFolder(CSIDL_DESKTOP));
  name = L"";
  EXPECT_FALSE(script::ResolveFolder(&name, false));
  name = L"bw_not_a_folder";
  EXPECT_FALSE(script::ResolveFolder(&name, false));
}

class ClassFolder : public testing::Test {
 protected:
  static constexpr const wchar_t* kClass = L"{6C1D35B0-5A3E-4F4B-9E51-0B6F2D1A7C11}";
  static constexpr const wchar_t* kBare = L"{6C1D35B0-5A3E-4F4B-9E51-0B6F2D1A7C12}";
  const testing_support::ScratchKey class_key_{
      HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Classes\\CLSID\\") + kClass};
  const testing_support::ScratchKey bare_key_{
      HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Classes\\CLSID\\") + kBare};

  void SetUp() override {
    Plant(kClass, false, L"C:\\Windows\\System32\\x.dll");
    if (system_info::IsWow64Process()) Plant(kClass, true, L"C:\\Windows\\Native\\y.dll");
    Plant(kBare, false, L"bare.dll");
  }
  static void Plant(const wchar_t* clsid, bool use64, const wchar_t* server) {
    system_info::RegTarget(
        HKEY_LOCAL_MACHINE,
        std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\InprocServer32", L"", use64)
        .WriteString(server);
  }
};

TEST_F(ClassFolder, ServerFolderWithItsBackslash) {
  std::wstring name = std::wstring(L"CLSID:") + kClass;
  ASSERT_TRUE(script::ResolveFolder(&name, false));
  // Cut after the last backslash, which stays, unlike in the Office folders above:
  // C:\Windows\System32\x.dll gives C:\Windows\System32\.
  EXPECT_EQ(name, L"C:\\Windows\\System32\\");
  name = std::wstring(L"clsid:") + kClass;
  ASSERT_TRUE(script::ResolveFolder(&name, false));
  EXPECT_EQ(name, L"C:\\Windows\\System32\\");
  if (system_info::IsWow64Process()) {
    name = std::wstring(L"CLSID:") + kClass;
    ASSERT_TRUE(script::ResolveFolder(&name, true));
    EXPECT_EQ(name, L"C:\\Windows\\Native\\");
  }
  name = std::wstring(L"CLSID:") + kBare;
  ASSERT_TRUE(script::ResolveFolder(&name, false));
  // A server with no folder is a success with an empty text, so callers must go by the return
  // value.
  EXPECT_EQ(name, L"");
  const std::wstring missing = L"CLSID:{00000000-1111-2222-3333-444444444444}";
  name = missing;
  EXPECT_FALSE(script::ResolveFolder(&name, false));
  // On failure the name is left as it was.
  EXPECT_EQ(name, missing);
}

TEST(ProductPath, LowerCasedThenSubstituted) {
  // The text is lower-cased before the folder goes in, so SafeMon\A.DLL becomes safemon\a.dll
  // while D:\Tovren\BW keeps its capitals.
  EXPECT_EQ(script::ExpandProductPath(L"%ProductPath%\\SafeMon\\A.DLL", L"D:\\Tovren\\BW"),
            L"D:\\Tovren\\BW\\safemon\\a.dll");
  EXPECT_EQ(script::ExpandProductPath(L"%productpath%|%PRODUCTPATH%", L"X"), L"X|X");
  // Other macros stay unexpanded but are lower-cased like the rest.
  EXPECT_EQ(script::ExpandProductPath(L"%windir%\\A", L"X"), L"%windir%\\a");
  // Without its closing percent sign the macro isn't recognised.
  EXPECT_EQ(script::ExpandProductPath(L"%productpath", L"X"), L"%productpath");
  // The folder goes in as it is and is not searched again.
  EXPECT_EQ(script::ExpandProductPath(L"%productpath%\\A", L"C:\\%ProductPath%"),
            L"C:\\%ProductPath%\\a");
}

}  // namespace
