// Choosing the language at start-up: by the user's UI language, by the installed
// product's config.ini, or forced by the table; and the product mode check.
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

#include "data/lang_config.h"
#include "data/product_folder.h"
#include "lang_test_support.h"
#include "support/scratch_key.h"

namespace {

using lang_test::FakeMachine;
using Codes = std::vector<std::wstring>;

// The order here matches the languages= line that LanguageTable writes, and ExpectChoice compares
// the two lists as vectors, so a reordering must be made in both places. Arabic is missing on
// purpose of the tests below: the table has an [ar] section that this list does not offer.
const Codes kShippedLanguages = {L"en", L"zh-TW", L"ru",    L"tr", L"es",
                                 L"pt", L"vi",    L"zh-CN", L"hi", L"ja"};

// The shipped table's languages and LANGIDs; every section's title is its own code.
std::wstring LanguageTable(const std::wstring& default_extra) {
  // A LANGID keeps the primary language in its low 10 bits and the sub-language above them. 1028
  // is 0x0404 (primary 4, sub-language 1) and 2052 is 0x0804 (primary 4, sub-language 2), so the
  // two Chinese sections differ in the sub-language alone.
  const struct {
    const wchar_t* code;
    int lang_code;
  } sections[] = {{L"en", 1033}, {L"zh-TW", 1028}, {L"zh-CN", 2052}, {L"tr", 1055},
                  {L"pt", 1046}, {L"es", 1034},    {L"ru", 1049},    {L"vi", 1066},
                  {L"hi", 1081}, {L"ar", 5121},    {L"ja", 1041}};
  // The extra lines land at the end of [default], after the standard ones. A test that passes its
  // own appname therefore creates a second appname line, and the forced cases expect that later
  // value to win over appname=en.
  std::wstring text =
      L"[default]\r\nappname=en\r\nchannel=RU.3001.1001\r\n"
      L"languages=en;zh-TW;ru;tr;es;pt;vi;zh-CN;hi;ja\r\n" +
      default_extra;
  // Since title equals the section's code, reading Text(L"title") later reveals which section was
  // really loaded, independently of what the current field claims.
  for (const auto& s : sections) {
    text += L"\r\n[" + std::wstring(s.code) + L"]\r\nname=N-" + s.code + L"\r\nlang_code=" +
            std::to_wstring(s.lang_code) + L"\r\ntitle=" + s.code + L"\r\n";
  }
  return text;
}

// Holds one config that Choose fills from a synthetic table and a fake machine, and that
// ExpectChoice then inspects. Tests that run several cases assign a fresh config before each one.
class LanguageChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unit-test machine has no installed product unless a test plants one.
    ASSERT_EQ(data::InstalledProductFolder(), L"");
  }

  // Runs the start-up choice on the fixture's config. The fake locale has to be in place before
  // Initialise, because the detection reads the machine through it. The table is rebuilt on each
  // call, as the sources are moved into Initialise.
  bool Choose(const FakeMachine& machine, const std::wstring& default_extra = L"",
              data::CheckResult conflict = {}) {
    config.locale = machine.Probe();
    data::LangSources sources;
    sources.table = lang_test::TableFromText(LanguageTable(default_extra));
    sources.conflict = conflict;
    return config.Initialise(std::move(sources));
  }

  // Checks that the selection, the current language and the loaded texts agree, and that the
  // offered list matches in content and order. The offered list is a separate argument because a
  // forced language can leave it without the selected code.
  void ExpectChoice(const std::wstring& code, const Codes& offered) {
    EXPECT_TRUE(config.ready);
    EXPECT_EQ(config.selected, code);
    EXPECT_EQ(config.current, code);
    EXPECT_EQ(config.Text(L"title"), code);
    EXPECT_EQ(config.languages, offered);
  }

  data::CLangConfig config;
};

// One simulated machine and the language code that detection must pick for it, with the name shown
// in the trace when the case fails.
struct DetectionCase {
  const char* name;
  FakeMachine machine;
  const wchar_t* selected;
};

FakeMachine Machine(LANGID ui) {
  FakeMachine machine;
  machine.ui_language = ui;
  return machine;
}

// Layout 0x0409 is English (US) and 0x042A is Vietnamese, so the Vietnamese layout is found
// although it is not the first in the list.
FakeMachine WithVietnameseKeyboard(LANGID ui) {
  FakeMachine machine = Machine(ui);
  machine.keyboard_layouts = {0x0409, 0x042A};
  return machine;
}

// The nation is a Windows geographical id, where 251 stands for Vietnam. It is independent of the
// UI language, which stays at the value passed in.
FakeMachine InVietnam(LANGID ui) {
  FakeMachine machine = Machine(ui);
  machine.nation = 251;
  return machine;
}

// 1258 is the Windows ANSI code page for Vietnamese, the third sign of a Vietnamese user next to
// the keyboard and the nation.
FakeMachine WithVietnameseCodePage(LANGID ui) {
  FakeMachine machine = Machine(ui);
  machine.ansi_code_page = 1258;
  return machine;
}

// The Chinese cases turn on the sub-language: 0x0804 >> 10 is 2 and gives zh-CN, while 0x0C04 (3)
// and 0x1004 (4) give zh-TW. Tatar (primary 0x44) and Yakut (0x85) do not share Russian's primary
// id 0x19, yet must reach ru. One Vietnamese sign turns an English result into vi, including the
// English that German falls back to, but leaves Russian alone. Arabic 0x1401 equals the [ar]
// section's lang_code 5121 and still yields en, as ar is not offered.
TEST_F(LanguageChoice, DetectionFollowsTheUserUiLanguage) {
  const DetectionCase cases[] = {
      {"Chinese (Hong Kong) by its primary language", Machine(0x0C04), L"zh-TW"},
      {"Chinese (PRC) by lang_code 2052", Machine(0x0804), L"zh-CN"},
      {"Chinese (Singapore) is not sub-language 2", Machine(0x1004), L"zh-TW"},
      {"English (UK) with a Vietnamese keyboard", WithVietnameseKeyboard(0x0809), L"vi"},
      {"English (US) in Vietnam", InVietnam(0x0409), L"vi"},
      {"English (US) on code page 1258", WithVietnameseCodePage(0x0409), L"vi"},
      {"English (UK)", Machine(0x0809), L"en"},
      {"German falls back to English", Machine(0x0407), L"en"},
      {"German with a Vietnamese keyboard", WithVietnameseKeyboard(0x0407), L"vi"},
      {"Russian with a Vietnamese keyboard keeps Russian", WithVietnameseKeyboard(0x0419), L"ru"},
      {"Tatar reads as Russian", Machine(0x0444), L"ru"},
      {"Yakut reads as Russian", Machine(0x0485), L"ru"},
      {"Portuguese (Portugal) by its primary language", Machine(0x0816), L"pt"},
      {"Spanish (Mexico)", Machine(0x080A), L"es"},
      {"Japanese", Machine(0x0411), L"ja"},
      {"Hindi", Machine(0x0439), L"hi"},
      {"Turkish", Machine(0x041F), L"tr"},
      {"Arabic is never detected", Machine(0x1401), L"en"},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object keeps the fields set by the previous case from hiding a value that Initialise
    // failed to set.
    config = data::CLangConfig();
    ASSERT_TRUE(Choose(c.machine));
    ExpectChoice(c.selected, kShippedLanguages);
    EXPECT_FALSE(config.forced);
    EXPECT_FALSE(config.installed);
  }
}

// With force_lang=1 the offered list shrinks to appname, which may be a code outside languages=,
// such as ar. The UI language 0x0804 would otherwise select zh-CN, so the first two cases show
// that detection is bypassed. A forced en is still open to the Vietnamese override.
TEST_F(LanguageChoice, ForcedLanguageIsTheOnlyOneOffered) {
  const struct {
    const char* name;
    const wchar_t* extra;
    FakeMachine machine;
    const wchar_t* selected;
    // This follows appname and not the final selection: in the Vietnamese case the list stays {en}
    // while vi is selected and its section loaded.
    Codes offered;
    bool forced;
  } cases[] = {
      {"ar outside the list",
       L"force_lang=1\r\nappname=ar\r\n",
       Machine(0x0804),
       L"ar",
       {L"ar"},
       true},
      {"ru from the list",
       L"force_lang=1\r\nappname=ru\r\n",
       Machine(0x0804),
       L"ru",
       {L"ru"},
       true},
      {"en still meets the Vietnamese override",
       L"force_lang=1\r\n",
       InVietnam(0x0409),
       L"vi",
       {L"en"},
       true},
      {"only exactly 1 forces", L"force_lang=2\r\nappname=ar\r\n", Machine(0x0804), L"zh-CN",
       kShippedLanguages, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config = data::CLangConfig();
    ASSERT_TRUE(Choose(c.machine, c.extra));
    ExpectChoice(c.selected, c.offered);
    EXPECT_EQ(config.forced, c.forced);
  }
}

class InstalledProduct : public LanguageChoice {
 protected:
  // Records `folder` as the installed product's folder for this test.
  void Install(const std::wstring& folder) {
    app_paths.reset();
    app_paths = std::make_unique<testing_support::ScratchKey>(HKEY_LOCAL_MACHINE,
                                                             lang_test::kAppPathsKey);
    ASSERT_EQ(app_paths->Create().WriteString(L"Path", folder), ERROR_SUCCESS);
  }
  void WriteConfigLanguage(const std::string& language) {
    product.WriteFile(L"config.ini", "[UI]\r\nlanguage=" + language + "\r\n");
  }

  // Members are destroyed in reverse order, so the registry key object goes first and the folder
  // it names goes after it.
  testing_support::ScratchFolder product;
  std::unique_ptr<testing_support::ScratchKey> app_paths;
};

// A language from config.ini is matched without regard to case and takes the spelling of the
// offered list, so ZH-CN becomes zh-CN. It also beats the Vietnamese override. A code that is not
// offered, such as ar, sends the choice back to normal detection, override included. In each case
// the selected language becomes the sole one offered.
TEST_F(InstalledProduct, KeepsTheInstalledLanguageAndOffersNoOther) {
  const struct {
    const char* name;
    const char* config_language;  // null: no config.ini
    FakeMachine machine;
    const wchar_t* selected;
    // Expected ini_lang_rejected. It is true for a missing config.ini as well as for a language
    // outside the list.
    bool rejected;
  } cases[] = {
      {"ZH-CN takes the list's spelling", "ZH-CN", Machine(0x0409), L"zh-CN", false},
      {"zh-tw on a Russian machine", "zh-tw", Machine(0x0419), L"zh-TW", false},
      {"en is kept even on a Vietnamese machine", "en", InVietnam(0x0409), L"en", false},
      {"ar falls back to the UI language", "ar", Machine(0x0419), L"ru", true},
      {"ar on an English UK machine with a Vietnamese keyboard", "ar",
       WithVietnameseKeyboard(0x0809), L"vi", true},
      {"no config.ini", nullptr, Machine(0x0C04), L"zh-TW", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config = data::CLangConfig();
    // The cases share one folder, so the case without config.ini has to delete the file that an
    // earlier case wrote there.
    if (c.config_language) {
      WriteConfigLanguage(c.config_language);
    } else {
      ::DeleteFileW((product.path() + L"\\config.ini").c_str());
    }
    Install(product.path());
    ASSERT_TRUE(Choose(c.machine));
    EXPECT_TRUE(config.installed);
    EXPECT_EQ(config.install_dir, product.path());
    ExpectChoice(c.selected, {c.selected});
    EXPECT_EQ(config.ini_lang_rejected, c.rejected);
    app_paths.reset();
  }
}

// config.ini says ja and the machine says zh-CN, so getting zh-CN with the full list proves that
// the installation was not consulted. The first half registers a subfolder that does not exist;
// the second registers the real folder but passes a conflict, which is kept in the config while
// the choice goes on and succeeds.
TEST_F(InstalledProduct, IsIgnoredWhenItsFolderIsGoneOrAConflictWasFound) {
  WriteConfigLanguage("ja");
  Install(product.path() + L"\\gone");
  ASSERT_TRUE(Choose(Machine(0x0804)));
  EXPECT_FALSE(config.installed);
  EXPECT_EQ(config.install_dir, L"");
  ExpectChoice(L"zh-CN", kShippedLanguages);

  config = data::CLangConfig();
  Install(product.path());
  ASSERT_TRUE(Choose(Machine(0x0804), L"", data::CheckResult{4, 504, L"ERROR_CNCORVANEEXIST"}));
  EXPECT_FALSE(config.installed);
  EXPECT_EQ(config.install_dir, L"");
  EXPECT_EQ(config.conflict.code, 504);
  ExpectChoice(L"zh-CN", kShippedLanguages);
}

// An English user gets en, which is offered here but has no section, so Initialise reports failure
// and no text of the [ja] section becomes visible. Sources with a default-constructed table fail
// too, whatever the machine's language.
TEST_F(LanguageChoice, FailsWhenTheChosenLanguageHasNoSection) {
  data::LangSources sources;
  sources.table = lang_test::TableFromText(L"[default]\nlanguages=en;ja\n[ja]\nlang_code=1041\n");
  config.locale = Machine(0x0409).Probe();
  EXPECT_FALSE(config.Initialise(std::move(sources)));
  EXPECT_FALSE(config.ready);
  EXPECT_EQ(config.Text(L"lang_code"), L"");

  data::CLangConfig empty;
  empty.locale = Machine(0x0411).Probe();
  EXPECT_FALSE(empty.Initialise(data::LangSources{}));
}

// Values other than 1 and 2 fall back to 2, as does a missing pmode. 254 is kept when regmode is
// custom and the script also has a section of that name; the last two rows each drop one of these
// conditions and get 2.
TEST_F(LanguageChoice, ProductModeIsOneOrTwoUnlessTheScriptHasTheCustomSection) {
  const struct {
    const wchar_t* extra;
    bool script_has_section;
    int pmode;
  } cases[] = {
      {L"", true, 2},
      {L"pmode=1\r\n", false, 1},
      {L"pmode=0\r\n", false, 2},
      {L"pmode=3\r\n", false, 2},
      {L"pmode=-1\r\n", false, 2},
      {L"pmode=254\r\nregmode=custom\r\n", true, 254},
      {L"pmode=254\r\nregmode=custom\r\n", false, 2},
      {L"pmode=254\r\n", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "script section " << c.script_has_section << ", "
                                    << std::string(c.extra, c.extra + wcslen(c.extra)));
    data::CLangConfig subject;
    subject.locale = Machine(0x0409).Probe();
    data::LangSources sources;
    sources.table = lang_test::TableFromText(LanguageTable(c.extra));
    // Records the section name the config asks for. The lambda captures locals by reference, which
    // holds because Initialise is called within the same pass of the loop.
    std::wstring asked;
    sources.script_has_section = [&](const std::wstring& section) {
      asked = section;
      return c.script_has_section;
    };
    ASSERT_TRUE(subject.Initialise(std::move(sources)));
    EXPECT_EQ(subject.pmode, c.pmode);
    // The other rows may settle on a mode without asking the script, so the requested name is
    // checked just where the answer had to matter.
    if (c.pmode == 254) {
      EXPECT_EQ(asked, L"custom");
    }
  }
}

// The link value contains a colon, slashes and a question mark and must arrive whole. A busy check
// result with a non-zero kind is stored for the caller and does not make Initialise fail.
TEST_F(LanguageChoice, CopiesTheDefaultSettingsAndTheCheckResults) {
  ASSERT_TRUE(Choose(Machine(0x0409), L"err_link=http://e.example/x?\r\nregmode=r\r\n",
                     data::CheckResult{}));
  EXPECT_EQ(config.channel, L"RU.3001.1001");
  EXPECT_EQ(config.err_link, L"http://e.example/x?");
  EXPECT_EQ(config.regmode, L"r");

  data::CLangConfig busy;
  busy.locale = Machine(0x0409).Probe();
  data::LangSources sources;
  sources.table = lang_test::TableFromText(LanguageTable(L""));
  sources.busy_check = {1, 1001, L"ERROR_RUNNING_DIROZODAV"};
  ASSERT_TRUE(busy.Initialise(std::move(sources)));
  EXPECT_EQ(busy.busy_check.code, 1001);
  EXPECT_EQ(busy.busy_check.key, L"ERROR_RUNNING_DIROZODAV");
}

}  // namespace
