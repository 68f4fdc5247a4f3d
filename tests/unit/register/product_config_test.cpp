/*
 * Runs the writer of the three ini files in a scratch folder and reads the results back through
 * the Windows profile functions, with a few checks on the raw bytes. LangFixture supplies
 * language, folder and the installed flag, which decides between starting config.ini anew and
 * editing it in place. The parameterized cases cover which channel survives an upgrade. Fields
 * such as channel and ent are set after the fixture is built, because its constructor clears them.
 */
#include "engine/product_config.h"

#include <windows.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "engine/run_flags.h"
#include "register/lang_fixture.h"
#include "support/file_scratch.h"

namespace {

std::wstring Profile(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[256] = {};
  ::GetPrivateProfileStringW(section, key, L"<none>", value, 256, file.c_str());
  return value;
}

// FF FE is the UTF-16 little-endian byte order mark. A file shorter than two bytes compares
// unequal and gives false.
bool StartsWithBom(const std::wstring& file) {
  return file_test::ReadText(file).compare(0, 2, "\xFF\xFE") == 0;
}

// An earlier installation's config.ini, UTF-16 as the product keeps it.
void PlantConfig(const std::wstring& dir, const wchar_t* channel) {
  // The mark has to be in the file first: the profile functions write UTF-16 only to a file that
  // already is UTF-16, and otherwise fall back to the ANSI code page.
  const unsigned char bom[2] = {0xFF, 0xFE};
  base::WriteFileBytes(dir + L"\\config.ini", bom, 2);
  ::WritePrivateProfileStringW(L"UI", L"language", L"de", (dir + L"\\config.ini").c_str());
  ::WritePrivateProfileStringW(L"UI", L"own", L"kept", (dir + L"\\config.ini").c_str());
  // The check is needed because a null value passed to the profile function means deleting the
  // key. An empty string does get written and plants an empty channel.
  if (channel)
    ::WritePrivateProfileStringW(L"UI", L"channel", channel, (dir + L"\\config.ini").c_str());
}

TEST(WriteProductConfig, FreshInstallWritesAllThreeFilesInUtf16) {
  testing_support::ScratchFolder dir;
  register_test::LangFixture lang(dir.path(), L"de", false);
  data::LangConfig().channel = L"web.partner";
  // An old file is planted although this is a fresh install, to show that neither its channel nor
  // its own value gets through.
  PlantConfig(dir.path(), L"old.channel");

  EXPECT_TRUE(engine::WriteProductConfig());

  const std::wstring config = dir.With(L"config.ini");
  const std::wstring i18n = dir.With(L"i18n\\i18n.ini");
  const std::wstring adv = dir.With(L"softmgr\\AdvUtils.ini");
  for (const std::wstring& file : {config, i18n, adv}) EXPECT_TRUE(StartsWithBom(file));

  struct Row {
    std::wstring file;
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
  };
  // The title comes from the German section of the fixture's table. The default language stays en
  // in both language files even though de is selected.
  const Row rows[] = {
      {config, L"UI", L"language", L"de"},
      {config, L"UI", L"title", L"Tovren Brightwall DE"},
      {config, L"UI", L"channel", L"web.partner"},
      {config, L"UI", L"own", L"<none>"},  // a fresh install starts the file anew
      {i18n, L"Main", L"Language", L"de"},
      {i18n, L"Main", L"DefaultLanguage", L"en"},
      {i18n, L"Font", L"Name1", L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4"},
      {i18n, L"Font", L"Size1", L"-12"},
      {i18n, L"Font", L"Name2", L"Tahoma"},
      {i18n, L"Font", L"Size2", L"-12"},
      {i18n, L"Font", L"Name3", L"\u7D30\u660E\u9AD4"},
      {i18n, L"Font", L"Size3", L"-12"},
      {adv, L"qurl", L"lang", L"de"},
      {adv, L"qurl", L"default_lang", L"en"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Profile(row.file, row.section, row.key), row.value)
        << base::WideToUtf8(row.file) << " " << base::WideToUtf8(row.key);
  }
  // The font names survive only because the file is UTF-16: check the bytes themselves.
  const std::string bytes = file_test::ReadText(i18n);
  // Nine characters, so the search looks for 18 bytes of UTF-16. A file in another encoding could
  // not contain them.
  const std::wstring needle = L"Name3=\u7D30\u660E\u9AD4";
  EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(needle.data()),
                                   needle.size() * sizeof(wchar_t))),
            std::string::npos);
}

struct ChannelCase {
  const char* name;
  const wchar_t* existing;  // null: config.ini without a channel
  const wchar_t* channel;
  bool ent;
  const wchar_t* expected;
};

// An existing channel wins over the new one as long as it is not empty. It gives way only when
// both conditions meet, the ent flag and a new channel with the ENT prefix in either case: with X
// in the file, ent.acme plus the flag gives ent.acme, while dropping the flag or the prefix leaves
// X.
const ChannelCase kChannelCases[] = {
    {"UpgradeKeepsChannel", L"X", L"web.new", false, L"X"},
    {"UpgradeWithoutChannelTakesNew", nullptr, L"web.new", false, L"web.new"},
    {"EmptyChannelCountsAsNone", L"", L"web.new", false, L"web.new"},
    {"EnterpriseSwitchClaimsEntChannel", L"X", L"ENT.acme", true, L"ENT.acme"},
    {"EnterpriseSwitchAnyCase", L"X", L"ent.acme", true, L"ent.acme"},
    {"EntChannelWithoutSwitchKeepsOld", L"X", L"ENT.acme", false, L"X"},
    {"SwitchWithoutEntChannelKeepsOld", L"X", L"web.new", true, L"X"},
};

class ChannelRuleTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelRuleTest, Upgrade) {
  const ChannelCase& c = GetParam();
  testing_support::ScratchFolder dir;
  register_test::LangFixture lang(dir.path(), L"en", true);
  data::LangConfig().channel = c.channel;
  // Must come after the fixture, whose constructor resets the run flags.
  engine::Flags().ent = c.ent;
  PlantConfig(dir.path(), c.existing);

  engine::WriteProductConfig();

  const std::wstring config = dir.With(L"config.ini");
  EXPECT_EQ(Profile(config, L"UI", L"channel"), c.expected);
  // The planted language was de, so en shows that the language is rewritten on an upgrade, while
  // the value the writer does not know stays.
  EXPECT_EQ(Profile(config, L"UI", L"language"), L"en");
  EXPECT_EQ(Profile(config, L"UI", L"own"), L"kept");
  EXPECT_TRUE(StartsWithBom(config));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelRuleTest, testing::ValuesIn(kChannelCases),
                         [](const testing::TestParamInfo<ChannelCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(WriteProductConfig, UpgradeKeepsOtherValuesOfTheLanguageFiles) {
  testing_support::ScratchFolder dir;
  register_test::LangFixture lang(dir.path(), L"en", true);
  ::CreateDirectoryW((dir.With(L"i18n")).c_str(), nullptr);
  // Only this file is planted. The softmgr folder does not exist yet, so the writer has to make
  // both the folder and its file.
  const std::wstring i18n = dir.With(L"i18n\\i18n.ini");
  const unsigned char bom[2] = {0xFF, 0xFE};
  base::WriteFileBytes(i18n, bom, 2);
  ::WritePrivateProfileStringW(L"Main", L"Extra", L"1", i18n.c_str());

  engine::WriteProductConfig();

  EXPECT_EQ(Profile(i18n, L"Main", L"Extra"), L"1");
  EXPECT_EQ(Profile(i18n, L"Main", L"Language"), L"en");
  EXPECT_TRUE(StartsWithBom(dir.With(L"softmgr\\AdvUtils.ini")));  // missing: created anew
}

}  // namespace
