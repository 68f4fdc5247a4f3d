/*
 * Checks how a bar-separated registry line is split, validated and carried out, and how a line for
 * the current user is rewritten into one line per profile. The line tests go through real keys:
 * each plants what it needs, runs a line, then compares both the returned flag and the state left
 * in the registry. Machine keys are read back through the 32-bit view, where the lines put them.
 * The rewriting tests mostly compare fields and key paths without running a line.
 */
#include <gtest/gtest.h>

#include <functional>

#include "script/fields.h"
#include "script/registry_ops.h"
#include "system/multi_user_reg_manager.h"
#include "system/profiles.h"
#include "system/reg_target.h"
#include "support/scratch_key.h"
#include "test_support.h"

namespace {

using script::Fields;
using script_test::ReadDword;
using script_test::ReadSz;

const std::wstring kKey = L"Software\\BwScriptRegTest";

// The tests share one key path, so a test that needs it absent depends on key_ or on an explicit
// Remove to clear what came before.
class RegistryLines : public testing::Test {
 protected:
  const testing_support::ScratchKey key_{HKEY_LOCAL_MACHINE, kKey};

  // Goes through the same split as a script line, so field counts in the tests are those after
  // SplitFields has dropped an empty last field.
  static bool Run(const std::wstring& line) {
    return script::RunRegistryLine(script::SplitFields(line));
  }
};

struct DwordCase {
  const wchar_t* data;
  DWORD expected;
};

// Reading stops at the first character that is no digit and clamps to the signed 32-bit range. So
// 12abc gives 12, abc gives 0, -1 is stored as 0xFFFFFFFF, and 4294967295, being above 2147483647,
// becomes 0x7FFFFFFF.
TEST_F(RegistryLines, DwordDataIsReadAsSignedDecimal) {
  const DwordCase cases[] = {
      {L"539180807", 0x20233F07},
      {L"12abc", 12},
      {L"abc", 0},
      {L"-1", 0xFFFFFFFF},
      {L"4294967295", 0x7FFFFFFF},
      {L"-9999999999", 0x80000000},
      {L" +5", 5},
      {L"+", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.data)));
    // The line must succeed even for data without a number; such data is written as 0, not
    // refused.
    ASSERT_TRUE(Run(L"writevalue|HKLM|" + kKey + L"|v|REG_DWORD|" + c.data));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kKey, L"v", KEY_WOW64_32KEY), c.expected);
  }
}

// The result and the check are separate because a refused line must both return false and leave
// the registry as setup made it.
struct LineCase {
  const char* name;
  // Null when the case starts from an absent key.
  std::function<void()> setup;
  std::wstring line;
  bool result;
  std::function<void()> check;
};

// The sub path brings its own leading backslash, as in \child, and an empty one plants the value
// in kKey itself. Missing keys on the way are created, which the \a\b case relies on.
void Plant(const std::wstring& sub, const std::wstring& value) {
  system_info::RegTarget(HKEY_LOCAL_MACHINE, kKey + sub, value, false).WriteString(L"planted");
}

// An operation accepts only its exact field count: six for writevalue, four for deleteval and
// three for the key operations. One more or one fewer makes the line return false and change
// nothing. Two bars in a row are an empty field in the middle, which is kept and names the default
// value.
TEST_F(RegistryLines, TableOfLines) {
  const HKEY lm = HKEY_LOCAL_MACHINE;
  const REGSAM v32 = KEY_WOW64_32KEY;
  const LineCase cases[] = {
      {"names in other case", nullptr, L"writevalue|hklm|" + kKey + L"|v|reg_dword|7", true,
       [&] { EXPECT_EQ(ReadDword(lm, kKey, L"v", v32), 7u); }},
      {"long root name", nullptr, L"writevalue|HKEY_LOCAL_MACHINE|" + kKey + L"|v|REG_SZ|long",
       true, [&] { EXPECT_EQ(ReadSz(lm, kKey, L"v", v32), L"long"); }},
      {"default value", nullptr, L"writevalue|HKLM|" + kKey + L"||REG_SZ|a", true,
       [&] { EXPECT_EQ(ReadSz(lm, kKey, L"", v32), L"a"); }},
      {"expand type refused", nullptr, L"writevalue|HKLM|" + kKey + L"|e|REG_EXPAND_SZ|x", false,
       [&] { EXPECT_FALSE(script_test::KeyExists(lm, kKey, v32)); }},
      {"five fields", nullptr, L"writevalue|HKLM|" + kKey + L"|v|REG_SZ", false,
       [&] { EXPECT_FALSE(script_test::KeyExists(lm, kKey, v32)); }},
      {"seven fields", nullptr, L"writevalue|HKLM|" + kKey + L"|v|REG_SZ|a|b", false,
       [&] { EXPECT_FALSE(script_test::KeyExists(lm, kKey, v32)); }},
      {"unknown root", nullptr, L"writevalue|HKXX|" + kKey + L"|v|REG_SZ|a", false,
       [&] { EXPECT_FALSE(script_test::KeyExists(lm, kKey, v32)); }},
      {"unknown operation", [] { Plant(L"", L"v"); }, L"removevalue|HKLM|" + kKey + L"|v", false,
       [&] { EXPECT_EQ(ReadSz(lm, kKey, L"v", v32), L"planted"); }},
      {"deleteval with three fields", [] { Plant(L"", L"v"); }, L"deleteval|HKLM|" + kKey, false,
       [&] { EXPECT_EQ(ReadSz(lm, kKey, L"v", v32), L"planted"); }},
      {"deleteval",
       [] {
         // The second value, w, is a bystander: deleteval must take v and leave w with its planted
         // text.
         Plant(L"", L"v");
         Plant(L"", L"w");
       },
       L"deleteval|HKLM|" + kKey + L"|v", true,
       [&] {
         EXPECT_FALSE(ReadSz(lm, kKey, L"v", v32));
         EXPECT_EQ(ReadSz(lm, kKey, L"w", v32), L"planted");
       }},
      {"deletekey takes subkeys", [] { Plant(L"\\a\\b", L"v"); }, L"deletekey|HKLM|" + kKey, true,
       [&] { EXPECT_FALSE(script_test::KeyExists(lm, kKey, v32)); }},
      {"deletekey with four fields", [] { Plant(L"", L"v"); }, L"deletekey|HKLM|" + kKey + L"|v",
       false, [&] { EXPECT_TRUE(script_test::KeyExists(lm, kKey, v32)); }},
      {"deleteemptykey with values only", [] { Plant(L"", L"v"); }, L"deleteemptykey|HKLM|" + kKey,
       true, [&] { EXPECT_FALSE(script_test::KeyExists(lm, kKey, v32)); }},
      {"deleteemptykey with a subkey",
       [] {
         // A subkey makes deleteemptykey refuse the key, while values alone do not. Both are
         // planted so the check can show that a refusal leaves the key's own value in place too.
         Plant(L"\\child", L"v");
         Plant(L"", L"v");
       },
       L"deleteemptykey|HKLM|" + kKey, false,
       [&] {
         EXPECT_TRUE(script_test::KeyExists(lm, kKey + L"\\child", v32));
         EXPECT_EQ(ReadSz(lm, kKey, L"v", v32), L"planted");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the key. Otherwise the 7 written by the first case would still be
    // there when later cases expect the key not to exist.
    key_.Remove();
    // Calling an empty std::function throws, so cases without a setup have to be passed over.
    if (c.setup) c.setup();
    EXPECT_EQ(Run(c.line), c.result);
    c.check();
  }
}

// The line has six fields as written, but the empty one after the last bar is dropped, leaving
// five, and writevalue refuses it before creating the key.
TEST_F(RegistryLines, EmptyLastFieldIsDroppedSoTheLineIsShort) {
  EXPECT_FALSE(Run(L"writevalue|HKLM|" + kKey + L"|v|REG_DWORD|"));
  EXPECT_FALSE(script_test::KeyExists(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY));
}

TEST_F(RegistryLines, StringIsWrittenWithItsTerminator) {
  ASSERT_TRUE(Run(L"writevalue|HKLM|" + kKey + L"|s|REG_SZ|text"));
  base::UniqueRegKey key;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                            key.put()),
            ERROR_SUCCESS);
  DWORD type = 0, bytes = 0;
  // A null data pointer asks for the type and size only, so no buffer is needed.
  ASSERT_EQ(::RegQueryValueExW(key.get(), L"s", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Four characters and the terminator make 5, at 2 bytes each 10; a value stored without its
  // terminator would report 8.
  EXPECT_EQ(bytes, 10u);
}

TEST_F(RegistryLines, MachineLinesLandInThe32BitView) {
  BOOL wow64 = FALSE;
  ::IsWow64Process(::GetCurrentProcess(), &wow64);
  // IsWow64Process is true only for a 32-bit process on a 64-bit Windows, where the two views
  // differ. Elsewhere the checks below would mean nothing.
  if (!wow64) GTEST_SKIP() << "only a 64-bit Windows has a second view";
  ASSERT_TRUE(Run(L"writevalue|HKLM|SOFTWARE\\BwScriptRegTest|v|REG_DWORD|1"));
  // Read through the 64-bit view, the 32-bit view's keys appear under Wow6432Node. The value must
  // be there, and the plain path in the 64-bit view must stay absent.
  EXPECT_TRUE(ReadDword(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node\\BwScriptRegTest", L"v",
                        KEY_WOW64_64KEY));
  EXPECT_FALSE(script_test::KeyExists(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY));
}

// Short and long names are both taken, in any case, but the whole name has to match: a trailing
// backslash gives null. The way back yields the short form.
TEST(RootNames, AllFourteenAndTheShortReverseName) {
  const std::pair<const wchar_t*, HKEY> roots[] = {
      {L"HKCR", HKEY_CLASSES_ROOT},
      {L"HKCU", HKEY_CURRENT_USER},
      {L"HKLM", HKEY_LOCAL_MACHINE},
      {L"HKU", HKEY_USERS},
      {L"HKPD", HKEY_PERFORMANCE_DATA},
      {L"HKDD", HKEY_DYN_DATA},
      {L"HKCC", HKEY_CURRENT_CONFIG},
      {L"hkey_classes_root", HKEY_CLASSES_ROOT},
      {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
      {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
      {L"HKEY_USERS", HKEY_USERS},
      {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
      {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
      {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
  };
  for (const auto& r : roots) EXPECT_EQ(system_info::RootFromName(r.first), r.second) << r.first;
  EXPECT_EQ(system_info::RootFromName(L"HKEY_LOCAL_MACHINE\\"), nullptr);
  EXPECT_EQ(system_info::NameFromRoot(HKEY_USERS), L"HKU");
  EXPECT_EQ(system_info::NameFromRoot(HKEY_LOCAL_MACHINE), L"HKLM");
}

// The root becomes HKU and the profile's SID is put in front of the key, so Software\X turns into
// SID\Software\X. The operation and the fields after the key pass through unchanged, and the lines
// keep the order of the profile list.
TEST(ExpandUserLine, OneLinePerProfileWithTheRemainingFields) {
  std::vector<std::wstring> profiles;
  ASSERT_TRUE(system_info::EnumerateProfiles(&profiles, false));
  ASSERT_FALSE(profiles.empty());
  std::vector<Fields> lines;
  ASSERT_TRUE(script::ExpandUserLine(
      {L"writevalue", L"hkcu", L"Software\\X", L"v", L"REG_SZ", L"d"}, &lines));
  ASSERT_EQ(lines.size(), profiles.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], (Fields{L"writevalue", L"HKU", profiles[i] + L"\\Software\\X", L"v",
                                L"REG_SZ", L"d"}));
  }
}

// Software\Classes is replaced by the _Classes suffix and not kept behind it: software\classes\BwX
// becomes SID_Classes\BwX.
TEST(ExpandUserLine, ClassesKeysGoToTheClassesHiveWithoutTheRepeatedBranch) {
  std::vector<Fields> lines;
  ASSERT_TRUE(script::ExpandUserLine({L"deletekey", L"HKCU", L"software\\classes\\BwX"}, &lines));
  std::vector<std::wstring> profiles;
  system_info::EnumerateProfiles(&profiles, false);
  EXPECT_EQ(lines.front()[2], profiles.front() + L"_Classes\\BwX");
}

// Only the short root name is expanded. The long form HKEY_CURRENT_USER, another root, an empty
// key and a missing key field all return false and add no lines.
TEST(ExpandUserLine, DoesNotApply) {
  const Fields cases[] = {
      {L"deletekey", L"HKEY_CURRENT_USER", L"Software\\X"},
      {L"deletekey", L"HKLM", L"Software\\X"},
      {L"deletekey", L"HKCU", L""},
      {L"deletekey", L"HKCU"},
  };
  for (const auto& fields : cases) {
    std::vector<Fields> lines;
    EXPECT_FALSE(script::ExpandUserLine(fields, &lines)) << testing::PrintToString(fields);
    EXPECT_TRUE(lines.empty());
  }
}

TEST(TranslateUserKey, Table) {
  HKEY root = nullptr;
  std::wstring key;
  EXPECT_FALSE(system_info::TranslateUserKey(L"S-1-5-21-1", HKEY_LOCAL_MACHINE, L"Software\\X",
                                             &root, &key));
  EXPECT_FALSE(system_info::TranslateUserKey(L"S-1-5-21-1", HKEY_CURRENT_USER, L"", &root, &key));
  ASSERT_TRUE(
      system_info::TranslateUserKey(L"S-1-5-21-1", HKEY_CURRENT_USER, L"Software\\X", &root, &key));
  EXPECT_EQ(root, HKEY_USERS);
  EXPECT_EQ(key, L"S-1-5-21-1\\Software\\X");
  ASSERT_TRUE(system_info::TranslateUserKey(L"S-1-5-21-1", HKEY_CURRENT_USER, L"Software\\Classes",
                                            &root, &key));
  EXPECT_EQ(key, L"S-1-5-21-1_Classes");
  // The Classes rule applies to a whole path component, so Software\ClassesX, which merely begins
  // with the same letters, stays in the user hive.
  ASSERT_TRUE(system_info::TranslateUserKey(L"S-1-5-21-1", HKEY_CURRENT_USER, L"Software\\ClassesX",
                                            &root, &key));
  EXPECT_EQ(key, L"S-1-5-21-1\\Software\\ClassesX");
}

// Since ExpandUserLine turns the long root name down, such a line acts on the running user's hive
// alone. That makes it the counterpart of the short HKCU lines, which go to the profiles.
TEST(HkcuLines, LongFormWorksOnTheOwnHive) {
  const std::wstring key = L"Software\\BwScriptOwnHive";
  script::RunRegistryEntry(L"writevalue|HKEY_CURRENT_USER|" + key + L"|v|REG_SZ|own");
  EXPECT_EQ(ReadSz(HKEY_CURRENT_USER, key, L"v", 0), L"own");
  script::RunRegistryEntry(L"deletekey|HKEY_CURRENT_USER|" + key);
  EXPECT_FALSE(script_test::KeyExists(HKEY_CURRENT_USER, key, 0));
}

}  // namespace
