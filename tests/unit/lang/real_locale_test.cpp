// Runs for real only in the Chinese (PRC) pass: the system probe must see the prefix's
// locale, and the shipped table must then choose Simplified Chinese.
#include <gtest/gtest.h>

#include <string>

#include "data/lang_config.h"
#include "data/locale_probe.h"
#include "data/product_folder.h"

namespace {

bool InChinesePass() {
  wchar_t locale[64] = {};
  ::GetEnvironmentVariableW(L"LC_ALL", locale, 64);
  return std::wstring(locale).rfind(L"zh_CN", 0) == 0;
}

TEST(RealLocale, ChineseUserGetsSimplifiedChinese) {
  if (!InChinesePass())
    GTEST_SKIP() << "runs in the zh_CN pass only: ctest -R '^unit_lang_real_locale$'";
  const data::LocaleProbe probe = data::SystemLocaleProbe();
  EXPECT_EQ(probe.ui_language(), 0x0804);
  EXPECT_EQ(probe.ansi_code_page(), 936u);
  EXPECT_EQ(probe.nation(), 45);  // China

  ASSERT_EQ(data::InstalledProductFolder(), L"");
  data::CLangConfig config;
  ASSERT_TRUE(config.Initialise({}, {}));
  EXPECT_EQ(config.selected, L"zh-CN");
  EXPECT_EQ(config.CurrentName(), L"简体中文");
  EXPECT_EQ(config.Number(L"lang_code"), 2052);
}

}  // namespace
