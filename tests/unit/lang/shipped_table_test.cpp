// The production start-up path over the table linked into this program as FILE/502.
#include <gtest/gtest.h>

#include "data/lang_config.h"
#include "data/product_folder.h"

namespace {

// Uses the real system locale, so the expected English holds just for a user whose UI language is
// 0x0409; other users skip the test.
TEST(ShippedTable, InitialiseChoosesEnglishOnAnEnglishMachine) {
  if (::GetUserDefaultUILanguage() != 0x0409) GTEST_SKIP() << "needs an English (US) user";
  ASSERT_EQ(data::InstalledProductFolder(), L"");
  data::CLangConfig config;
  ASSERT_TRUE(config.Initialise({}, {}));
  EXPECT_EQ(config.current, L"en");
  EXPECT_EQ(config.Text(L"title"), L"Tovren Brightwall");
  EXPECT_EQ(config.Number(L"image"), 10101);
  EXPECT_EQ(config.channel, L"RU.3001.1001");
  EXPECT_EQ(config.pmode, 2);
  EXPECT_EQ(config.conflict.kind, 0);
  EXPECT_EQ(config.busy_check.kind, 0);
  EXPECT_EQ(config.languages, (std::vector<std::wstring>{L"en", L"zh-TW", L"ru", L"tr", L"es",
                                                         L"pt", L"vi", L"zh-CN", L"hi", L"ja"}));
  // The index is zero-based in the offered order: en is 0 and zh-CN is 7.
  EXPECT_EQ(config.LanguageName(7), L"简体中文");
}

// Loads the table directly, without Initialise, so the result does not depend on the machine's
// language or an installed product. Arabic is added by hand because languages= does not offer it,
// though its section must be complete.
TEST(ShippedTable, EveryOfferedLanguageAndArabicHasItsSection) {
  data::CLangConfig config;
  ASSERT_TRUE(config.table.Load(L"FILE", 502));
  std::vector<std::wstring> codes = config.Languages();
  codes.push_back(L"ar");
  for (const std::wstring& code : codes) {
    // Copying wide characters one by one into a narrow string is enough here, as the codes are
    // plain ASCII.
    SCOPED_TRACE(std::string(code.begin(), code.end()));
    ASSERT_TRUE(config.SetLanguage(code));
    EXPECT_FALSE(config.Text(L"name").empty());
    EXPECT_NE(config.Number(L"lang_code"), 0);
    EXPECT_FALSE(config.Text(L"font").empty());
    EXPECT_FALSE(config.Text(L"ERROR_RUNNING_DIROZODAV").empty());
  }
}

}  // namespace
