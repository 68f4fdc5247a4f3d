// The product's theme.xml learns each language's font from the shipped [font] selectors.
#include <gtest/gtest.h>

#include <memory>

#include "base/files.h"
#include "data/lang_config.h"
#include "lang_test_support.h"
#include "support/scratch_key.h"

namespace {

using lang_test::FakeMachine;

const wchar_t kThemePath[] = L"config\\newui\\themes\\default\\theme.xml";
// kHead ends right after the opening tag and kTail starts with the closing one, so an expected
// file is kHead, the new block and kTail. Comparing whole files also shows that nothing outside
// the tags changed, line breaks included.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<theme>\r\n  <language_font_face>";
const char kTail[] = "</language_font_face>\r\n  <colors main=\"#fff\"/>\r\n</theme>\r\n";
const std::string kOriginal = std::string(kHead) + "\r\n    <en face=\"Arial\"/>\r\n  " + kTail;

// Builds the elements with no white space between them, which is exactly how the rewritten block
// must look.
std::string Block(const std::vector<std::pair<const char*, const char*>>& faces) {
  std::string block;
  for (const auto& face : faces)
    block += std::string("<") + face.first + " face=\"" + face.second + "\"/>";
  return block;
}

const char kJh[] = "Microsoft JhengHei";
const char kYaHei[] = "Microsoft YaHei";

// The block for every shipped language: `face`, except where `others` names another.
std::string ShippedLanguages(const char* face,
                             const std::vector<std::pair<const char*, const char*>>& others = {}) {
  // Sorted by code, unlike the languages= order of the table, because the elements are expected in
  // sorted order and the texts are compared as a whole.
  static const char* const kLanguages[] = {"en", "es", "hi", "ja", "pt",
                                           "ru", "tr", "vi", "zh-CN", "zh-TW"};
  std::vector<std::pair<const char*, const char*>> faces;
  for (const char* language : kLanguages) {
    const char* chosen = face;
    for (const auto& other : others)
      if (std::string(other.first) == language) chosen = other.second;
    faces.emplace_back(language, chosen);
  }
  return Block(faces);
}

FakeMachine Windows(LANGID ui, data::OsVersion system, data::OsVersion kernel) {
  FakeMachine machine;
  machine.ui_language = ui;
  machine.system_version = system;
  machine.kernel_version = kernel;
  return machine;
}

class ThemeFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(shipped.Load(L"FILE", 502)) << "the shipped table is linked into this test";
    app_paths = std::make_unique<testing_support::ScratchKey>(HKEY_LOCAL_MACHINE,
                                                             lang_test::kAppPathsKey);
    ASSERT_EQ(app_paths->Create().WriteString(L"Path", product.path()), ERROR_SUCCESS);
    theme = product.WriteFile(kThemePath, kOriginal);
  }

  // Sets just the table and the locale and skips Initialise, so the rewrite must work without a
  // chosen language. The config gets its own copy of the table, which leaves shipped intact for
  // the next case.
  bool Rewrite(const FakeMachine& machine, const data::CIniTable& table) {
    data::CLangConfig config;
    config.table = table;
    config.locale = machine.Probe();
    return config.RewriteThemeFonts();
  }

  std::string ThemeText() const {
    std::vector<unsigned char> bytes;
    base::ReadFileBytes(theme, &bytes);
    return std::string(bytes.begin(), bytes.end());
  }

  data::CIniTable shipped;
  testing_support::ScratchFolder product;
  std::unique_ptr<testing_support::ScratchKey> app_paths;
  std::wstring theme;
};

// Several selectors can match one language and the last one that applies decides its face. With a
// reported system version of 6.2, kernel 10.0 or 6.4 counts as Windows 10, while 6.3 does not and
// loses Yu Gothic UI for ja.
TEST_F(ThemeFonts, WritesOneElementPerLanguageFromTheLastApplyingSelector) {
  const std::string kWindows10 =
      ShippedLanguages(kJh, {{"ja", "Yu Gothic UI"}, {"zh-CN", kYaHei}});
  const struct {
    const char* name;
    FakeMachine machine;
    std::string block;
  } cases[] = {
      {"Windows 10, English UI", Windows(0x0409, {6, 2}, {10, 0}), kWindows10},
      {"early Windows 10 kernel 6.4", Windows(0x0409, {6, 2}, {6, 4}), kWindows10},
      {"shimmed 6.2 on Windows 8.1 is no win10, Russian UI", Windows(0x0419, {6, 2}, {6, 3}),
       ShippedLanguages(kJh, {{"ru", "Segoe UI"}, {"zh-CN", kYaHei}})},
      {"Windows 7, Japanese UI", Windows(0x0411, {6, 1}, {6, 1}),
       ShippedLanguages("Meiryo", {{"zh-CN", kYaHei}})},
      {"Windows XP, Chinese (PRC) UI", Windows(0x0804, {5, 1}, {5, 1}), ShippedLanguages(kYaHei)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the file, so the old block is put back to make the next rewrite start
    // from the same text.
    product.WriteFile(kThemePath, kOriginal);
    EXPECT_TRUE(Rewrite(c.machine, shipped));
    EXPECT_EQ(ThemeText(), kHead + c.block + kTail);
  }
}

// The UI language 0x0419 has primary id 0x19 and sub-language 1, so s2 matches once 19 is read as
// hexadecimal. s1 gives both languages One and s2 changes b to Two. s3 asks for another system and
// s4 for a language not in the list, so neither has an effect. s5 then sets a to an empty face,
// which counts as a value and not as a missing one. The output is sorted, although the list says
// b;a.
TEST_F(ThemeFonts, SelectorGrammar) {
  // Empty tokens, unknown names, hex ids without prefix and an empty face are all accepted.
  const data::CIniTable table = lang_test::TableFromText(
      L"[default]\nlanguages=b;a\n"
      L"[font]\n"
      L"s1=;font:One;;colour:red\n"
      L"s2=ui_language:b;os_prime_langid:19;os_sub_langid:0x1;font:Two\n"
      L"s3=ui_language:a;os:win95;font:Never\n"
      L"s4=ui_language:zz;font:Nobody\n"
      L"s5=ui_language:a;font:\n");
  EXPECT_TRUE(Rewrite(Windows(0x0419, {6, 1}, {6, 1}), table));
  EXPECT_EQ(ThemeText(), kHead + Block({{"a", ""}, {"b", "Two"}}) + kTail);
}

// The cases lack the closing tag, lack the opening tag, have the two in the wrong order, or are
// empty. The rewrite must report false and leave the bytes as they were.
TEST_F(ThemeFonts, LeavesTheFileAloneWithoutBothTags) {
  const std::string untouched[] = {
      std::string(kHead) + "<en face=\"Arial\"/>\r\n</theme>\r\n",
      "<theme>\r\n  <en face=\"Arial\"/>" + std::string(kTail),
      "<theme></language_font_face><language_font_face></theme>",
      "",
  };
  for (const std::string& text : untouched) {
    SCOPED_TRACE(text);
    product.WriteFile(kThemePath, text);
    EXPECT_FALSE(Rewrite(Windows(0x0409, {6, 2}, {10, 0}), shipped));
    EXPECT_EQ(ThemeText(), text);
  }
}

// First the registered folder has no theme.xml, and the rewrite must not create one. Then the file
// is back but the registry entry is gone, so the product cannot be located and the file stays
// unchanged.
TEST_F(ThemeFonts, FailsWithoutAnInstalledThemeFile) {
  ::DeleteFileW(theme.c_str());
  EXPECT_FALSE(Rewrite(Windows(0x0409, {6, 2}, {10, 0}), shipped));
  EXPECT_FALSE(base::PathExists(theme));

  product.WriteFile(kThemePath, kOriginal);
  app_paths.reset();
  EXPECT_FALSE(Rewrite(Windows(0x0409, {6, 2}, {10, 0}), shipped));
  EXPECT_EQ(ThemeText(), kOriginal);
}

}  // namespace
