// Looking texts up in the current language, switching language, and the UI font face.
#include <gtest/gtest.h>

#include <set>

#include "data/lang_config.h"
#include "lang_test_support.h"

namespace {

// xx is offered but has no section, which gives SetLanguage and LanguageName a failing case. The
// empty key exists in [en] alone and is blank there.
const wchar_t kTable[] =
    L"[default]\n"
    L"languages=en;ja;xx\n"
    L"[en]\nname=English\ntitle=Tovren Brightwall\nimage=10101\nfont=Segoe UI,Tahoma\nempty=\n"
    L"[ja]\nname=JA\ntitle=JA-title\nimage=10103\nfont=Meiryo,MS UI Gothic,Tahoma\n";

// Starts in English on a fake machine that has Tahoma and MS UI Gothic but neither Segoe UI nor
// Meiryo, so the first face of both font lists is unavailable.
class LanguageTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_test::FakeMachine machine;
    machine.fonts = {L"Tahoma", L"MS UI Gothic"};
    config.locale = machine.Probe();
    data::LangSources sources;
    sources.table = lang_test::TableFromText(kTable);
    ASSERT_TRUE(config.Initialise(std::move(sources)));
  }

  data::CLangConfig config;
};

// Keys are case-sensitive, and a missing key reads as an empty text. Number gives 0 for a blank
// value and for text that is no number, so 0 cannot tell these apart from a real zero.
// LanguageName takes an index into languages= and answers an index past the end with an empty
// name.
TEST_F(LanguageTexts, LooksUpOnlyTheCurrentSection) {
  EXPECT_EQ(config.Text(L"title"), L"Tovren Brightwall");
  EXPECT_EQ(config.Text(L"Title"), L"");
  EXPECT_EQ(config.Text(L"name_missing"), L"");
  EXPECT_EQ(config.Number(L"image"), 10101);
  EXPECT_EQ(config.Number(L"empty"), 0);
  EXPECT_EQ(config.Number(L"title"), 0);
  EXPECT_EQ(config.CurrentName(), L"English");
  EXPECT_EQ(config.LanguageName(1), L"JA");
  EXPECT_EQ(config.LanguageName(2), L"");  // offered, but without a section
  EXPECT_EQ(config.LanguageName(3), L"");
}

TEST_F(LanguageTexts, SetLanguageSwitchesTextsAndTellsTheUi) {
  std::vector<std::wstring> seen;  // what the skin and message boxes would take
  // Reads the texts and the font inside the callback, which proves that the new section is already
  // in place when the UI is told.
  config.on_language_changed = [&](const data::CLangConfig& changed) {
    seen = {changed.current, changed.Text(L"title"), changed.UiFontFace()};
  };

  // Both switches fail, xx for its missing section and JA for its case. A failed switch must not
  // call the callback or disturb the current texts.
  EXPECT_FALSE(config.SetLanguage(L"xx"));
  EXPECT_FALSE(config.SetLanguage(L"JA"));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(config.current, L"en");
  EXPECT_EQ(config.Text(L"title"), L"Tovren Brightwall");

  ASSERT_TRUE(config.SetLanguage(L"ja"));
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"ja", L"JA-title", L"MS UI Gothic"}));
  // selected keeps the start-up choice; switching moves current alone.
  EXPECT_EQ(config.selected, L"en");
  EXPECT_EQ(config.Number(L"image"), 10103);
  EXPECT_EQ(config.Text(L"empty"), L"");  // nothing of the earlier section survives
  EXPECT_EQ(config.CurrentName(), L"JA");
}

// The list is tried from left to right, empty entries are skipped and System is the last resort. A
// Windows face name has room for 31 characters plus the terminator, so the 32-character face is
// passed over even though the fake machine reports it as installed.
TEST(UiFontFace, TakesTheFirstInstalledFaceOfTheList) {
  const std::wstring face31(31, L'F');
  const std::wstring face32(32, L'G');
  const struct {
    std::wstring font;
    std::set<std::wstring> installed;
    const wchar_t* expected;
  } cases[] = {
      {L"Segoe UI,Tahoma", {L"Tahoma"}, L"Tahoma"},
      {L"Segoe UI,Tahoma", {L"Tahoma", L"Segoe UI"}, L"Segoe UI"},
      {L"Segoe UI,Tahoma", {}, L"System"},
      {L",,Tahoma,", {L"Tahoma"}, L"Tahoma"},
      {L"Segoe UI, Tahoma", {L"Tahoma"}, L"System"},  // faces are not trimmed
      {face32 + L",Tahoma", {face32, L"Tahoma"}, L"Tahoma"},
      {face31 + L",Tahoma", {face31, L"Tahoma"}, face31.c_str()},
      {L"", {L"Tahoma"}, L"System"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.font.size() << " characters of font list");
    lang_test::FakeMachine machine;
    machine.fonts = c.installed;
    data::CLangConfig config;
    config.locale = machine.Probe();
    data::LangSources sources;
    sources.table =
        lang_test::TableFromText(L"[default]\nlanguages=en\n[en]\nfont=" + c.font + L"\n");
    ASSERT_TRUE(config.Initialise(std::move(sources)));
    EXPECT_EQ(config.UiFontFace(), c.expected);
  }
}

// Enumeration goes on while the callback returns 1 and stops at 0. System and the @ names, which
// are the vertical variants of fonts, are passed over, so the first ordinary family is the one
// kept.
int CALLBACK NoteFirstFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM first) {
  auto* face = reinterpret_cast<std::wstring*>(first);
  if (std::wstring(font->lfFaceName) == L"System" || font->lfFaceName[0] == L'@') return 1;
  *face = font->lfFaceName;
  return 0;
}

TEST(SystemFontProbe, FindsTheFamiliesTheScreenHas) {
  // Which families a test machine has varies; any one it reports must be found again.
  std::wstring existing;
  LOGFONTW all{};
  // With an empty face name and DEFAULT_CHARSET, Windows enumerates the families of every
  // character set.
  all.lfCharSet = DEFAULT_CHARSET;
  HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &all, NoteFirstFamily, reinterpret_cast<LPARAM>(&existing), 0);
  ::ReleaseDC(nullptr, screen);
  ASSERT_FALSE(existing.empty());

  const data::LocaleProbe probe = data::SystemLocaleProbe();
  EXPECT_TRUE(probe.font_installed(existing));
  EXPECT_FALSE(probe.font_installed(L"No Such Face Brightwall"));
  // Forty characters do not fit the 32-element lfFaceName, so an overlong name has to be answered
  // with false.
  EXPECT_FALSE(probe.font_installed(std::wstring(40, L'T')));
}

}  // namespace
