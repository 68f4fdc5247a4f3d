#include "engine/product_settings.h"

#include <windows.h>

#include <ctime>

#include <gtest/gtest.h>

#include "base/registry.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "register/lang_fixture.h"
#include "support/scratch_key.h"
#include "system/platform.h"

namespace {

using base::RegView;

const wchar_t kDir[] = L"C:\\Program Files (x86)\\Tovren\\Brightwall";
const wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const wchar_t kRun[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

void DeleteRunValue() {
  base::RegKey run;
  if (run.Open(HKEY_LOCAL_MACHINE, kRun, KEY_SET_VALUE, RegView::k32) == ERROR_SUCCESS)
    run.DeleteValue(L"NvSafeTray");
}

class RegisterProductSettingsTest : public testing::Test {
 protected:
  // Clearing before the test as well covers a value left by a run that was broken off.
  void SetUp() override { DeleteRunValue(); }
  void TearDown() override { DeleteRunValue(); }

  // The keys the registration writes.
  const testing_support::ScratchKey app_paths_[3] = {
      {HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + L"NvSafeMain.exe"},
      {HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + L"NvSafeTray.exe"},
      {HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + L"Tovrensafe.exe"}};
  // UserProfile and ActiveProtection lie below this key, so it stands for both.
  const testing_support::ScratchKey product_key_{HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall"};
  const testing_support::ScratchKey file_monitor_key_{HKEY_LOCAL_MACHINE, L"software\\Tovrensafe"};

  std::vector<std::wstring> sections_;
  // Notes the section names and runs nothing. The function holds a pointer to the fixture, so it
  // must not be kept beyond the test.
  engine::RegistrySectionRunner Recorder() {
    return [this](const std::wstring& section) { sections_.push_back(section); };
  }
};

std::optional<std::wstring> Str(const std::wstring& key, const wchar_t* name, RegView view) {
  base::RegKey k;
  if (k.Open(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE, view) != ERROR_SUCCESS) return std::nullopt;
  return k.ReadString(name);
}

std::optional<DWORD> Dword(const std::wstring& key, const wchar_t* name, RegView view) {
  base::RegKey k;
  if (k.Open(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE, view) != ERROR_SUCCESS) return std::nullopt;
  return k.ReadDword(name);
}

TEST_F(RegisterProductSettingsTest, FreshInstallWritesEveryRowInThe32BitView) {
  // On 32-bit Windows both views are the same, and the checks that a value is missing from the
  // 64-bit view would fail for no good reason.
  ASSERT_TRUE(system_info::Is64BitWindows()) << "the unit prefix is 64-bit";
  register_test::LangFixture lang(kDir, L"en", false);
  // Set after the fixture, which resets the mode to 2.
  data::LangConfig().pmode = 1;
  // Taken before the call, so it is a sure lower bound for the install date.
  const long long before = static_cast<long long>(_time64(nullptr));

  EXPECT_TRUE(engine::RegisterProductSettings(Recorder()));

  const std::wstring dir = kDir;
  struct Row {
    std::wstring key;
    const wchar_t* name;
    std::wstring value;
  };
  // The Run command is quoted because the install folder contains spaces. Path is the install
  // folder even for NvSafeTray.exe, which lies in safemon, and the Tovrensafe.exe entry points to
  // NvSafeMain.exe.
  const Row strings[] = {
      {kRun, L"NvSafeTray", L"\"" + dir + L"\\safemon\\NvSafeTray.exe\" /start"},
      {std::wstring(kAppPaths) + L"NvSafeMain.exe", L"", dir + L"\\NvSafeMain.exe"},
      {std::wstring(kAppPaths) + L"NvSafeMain.exe", L"Path", dir},
      {std::wstring(kAppPaths) + L"NvSafeTray.exe", L"", dir + L"\\safemon\\NvSafeTray.exe"},
      {std::wstring(kAppPaths) + L"NvSafeTray.exe", L"Path", dir},
      {std::wstring(kAppPaths) + L"Tovrensafe.exe", L"", dir + L"\\NvSafeMain.exe"},
      {std::wstring(kAppPaths) + L"Tovrensafe.exe", L"Path", dir},
  };
  for (const Row& row : strings) {
    EXPECT_EQ(Str(row.key, row.name, RegView::k32).value_or(L"<none>"), row.value)
        << base::WideToUtf8(row.key) << " " << base::WideToUtf8(row.name);
  }
  // The Run key is redirected to the 32-bit view (App Paths is shared by both views).
  EXPECT_FALSE(Str(kRun, L"NvSafeTray", RegView::k64) == strings[0].value);
  struct DwordRow {
    const wchar_t* key;
    const wchar_t* name;
    DWORD value;
  };
  // Mode repeats the pmode set above, and the four filemon values belong to mode 1, as the next
  // test shows by their absence.
  const DwordRow dwords[] = {
      {L"software\\TovrenBrightwall\\UserProfile", L"MaskFlags", 1},
      {L"software\\TovrenBrightwall\\ActiveProtection", L"Mode", 1},
      {L"software\\Tovrensafe\\filemon", L"AVEnable", 0},
      {L"software\\Tovrensafe\\filemon", L"AVReadProtectEnable", 0},
      {L"software\\Tovrensafe\\filemon", L"AVWriteProtectEnable", 0},
      {L"software\\Tovrensafe\\filemon", L"Level", 1},
  };
  for (const DwordRow& row : dwords) {
    EXPECT_EQ(Dword(row.key, row.name, RegView::k32), std::optional<DWORD>(row.value))
        << base::WideToUtf8(row.name);
    // Each value is also looked up in the 64-bit view, where a write without an explicit view from
    // a 64-bit process would end up.
    EXPECT_FALSE(Dword(row.key, row.name, RegView::k64).has_value()) << base::WideToUtf8(row.name);
  }

  // The install date is decimal seconds. (Wine terminates every stored string, so the
  // unterminated length written cannot be observed here.)
  DWORD type = 0;
  register_test::ValueSize(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\UserProfile",
                           L"InstallDate", RegView::k32, &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  const std::wstring date =
      Str(L"software\\TovrenBrightwall\\UserProfile", L"InstallDate", RegView::k32).value_or(L"");
  // A missing date reads as an empty string and converts to 0, which fails the lower bound.
  const long long seconds = std::wcstoll(date.c_str(), nullptr, 10);
  EXPECT_GE(seconds, before);
  // Leaves a minute for a slow machine.
  EXPECT_LE(seconds, before + 60);

  // The driver's language switch is for 32-bit Windows only.
  EXPECT_FALSE(Dword(L"SYSTEM\\CurrentControlSet\\services\\TovrenSelfProtection", L"i18n",
                     RegView::k32)
                   .has_value());
  // Mode 1 must not call the script runner.
  EXPECT_TRUE(sections_.empty());
}

TEST_F(RegisterProductSettingsTest, DefaultModeWritesModeButNoFileMonitorValues) {
  register_test::LangFixture lang(kDir, L"en", false);
  engine::RegisterProductSettings(Recorder());
  EXPECT_EQ(Dword(L"software\\TovrenBrightwall\\ActiveProtection", L"Mode", RegView::k32),
            std::optional<DWORD>(2));
  base::RegKey filemon;
  EXPECT_NE(filemon.Open(HKEY_LOCAL_MACHINE, L"software\\Tovrensafe\\filemon", KEY_READ,
                         RegView::k32),
            ERROR_SUCCESS);
  EXPECT_TRUE(sections_.empty());
}

TEST_F(RegisterProductSettingsTest, Mode254RunsTheNamedScriptSection) {
  register_test::LangFixture lang(kDir, L"en", false);
  // In this mode regmode names the section. Comparing the whole list proves a single call with
  // exactly that name, and the mode number itself is still stored.
  data::LangConfig().pmode = 254;
  data::LangConfig().regmode = L"regquiet";
  engine::RegisterProductSettings(Recorder());
  EXPECT_EQ(sections_, std::vector<std::wstring>{L"regquiet"});
  EXPECT_EQ(Dword(L"software\\TovrenBrightwall\\ActiveProtection", L"Mode", RegView::k32),
            std::optional<DWORD>(254));
}

TEST_F(RegisterProductSettingsTest, UpgradeRewritesPathsButKeepsFirstInstallValues) {
  {
    base::RegKey profile, protection, filemon;
    ASSERT_EQ(profile.Create(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\UserProfile",
                               KEY_WRITE, RegView::k32), ERROR_SUCCESS);
    profile.WriteString(L"InstallDate", L"12345");
    profile.WriteDword(L"MaskFlags", 7);
    protection.Create(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\ActiveProtection", KEY_WRITE,
                      RegView::k32);
    protection.WriteDword(L"Mode", 2);
    base::RegKey old_path;
    old_path.Create(HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + L"NvSafeMain.exe", KEY_WRITE,
                    RegView::k32);
    old_path.WriteString(L"Path", L"D:\\Old");
  }
  register_test::LangFixture lang(kDir, L"en", true);
  data::LangConfig().pmode = 1;

  engine::RegisterProductSettings(Recorder());

  EXPECT_EQ(Str(L"software\\TovrenBrightwall\\UserProfile", L"InstallDate", RegView::k32),
            std::optional<std::wstring>(L"12345"));
  EXPECT_EQ(Dword(L"software\\TovrenBrightwall\\UserProfile", L"MaskFlags", RegView::k32),
            std::optional<DWORD>(7));
  EXPECT_EQ(Dword(L"software\\TovrenBrightwall\\ActiveProtection", L"Mode", RegView::k32),
            std::optional<DWORD>(2));
  EXPECT_FALSE(Dword(L"software\\Tovrensafe\\filemon", L"Level", RegView::k32).has_value());
  EXPECT_EQ(Str(std::wstring(kAppPaths) + L"NvSafeMain.exe", L"Path", RegView::k32),
            std::optional<std::wstring>(kDir));
  EXPECT_TRUE(Str(kRun, L"NvSafeTray", RegView::k32).has_value());
}

TEST_F(RegisterProductSettingsTest, MaskFlagsOfAnotherTypeIsReplaced) {
  {
    base::RegKey profile;
    ASSERT_EQ(profile.Create(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\UserProfile",
                               KEY_WRITE, RegView::k32), ERROR_SUCCESS);
    profile.WriteString(L"MaskFlags", L"3");
  }
  register_test::LangFixture lang(kDir, L"en", true);
  engine::RegisterProductSettings(Recorder());
  EXPECT_EQ(Dword(L"software\\TovrenBrightwall\\UserProfile", L"MaskFlags", RegView::k32),
            std::optional<DWORD>(1));
}

TEST_F(RegisterProductSettingsTest, SetAppPathNamesTheKeyByTheFileName) {
  engine::SetAppPath(L"C:\\P", L"sub\\dir\\NvSafeTray.exe");
  EXPECT_EQ(Str(std::wstring(kAppPaths) + L"NvSafeTray.exe", L"", RegView::k32),
            std::optional<std::wstring>(L"C:\\P\\sub\\dir\\NvSafeTray.exe"));
  EXPECT_EQ(Str(std::wstring(kAppPaths) + L"NvSafeTray.exe", L"Path", RegView::k32),
            std::optional<std::wstring>(L"C:\\P"));
  // Both strings carry their terminating zero.
  EXPECT_EQ(register_test::ValueSize(HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + L"NvSafeTray.exe",
                                     L"Path", RegView::k32),
            5 * sizeof(wchar_t));
  engine::SetAppPath(L"", L"NvSafeMain.exe");
  engine::SetAppPath(L"C:\\P", L"");
  base::RegKey none;
  EXPECT_NE(none.Open(HKEY_LOCAL_MACHINE, std::wstring(kAppPaths) + L"NvSafeMain.exe", KEY_READ,
                      RegView::k32),
            ERROR_SUCCESS);
}

}  // namespace
