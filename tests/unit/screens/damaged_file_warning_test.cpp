// The damaged-file warning: its text and caption by the product's language, where the
// product's config.ini is looked for, and what Yes and No lead to.
#include "ui/screens/damaged_file_warning.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace ui {
namespace {

// These starts fix the opening words of a translation, up to and including the product name. The
// space and line feed at the end of the English one belong to the text and must match too.
constexpr wchar_t kEnglishStart[] = L"Tovren Brightwall files have been damaged. \n";
// A hex escape in a wide literal runs on for as long as hex digits follow. It ends here because T
// is not one; a name starting with A to F would be swallowed into the character.
constexpr wchar_t kSimplifiedStart[] = L"\x53d1\x73b0Tovren Brightwall";
constexpr wchar_t kTraditionalStart[] = L"\x767c\x73feTovrenZhelan";

bool StartsWith(const std::wstring& text, const std::wstring& start) {
  // compare() cuts the range at the end of the text, so a text shorter than the start compares
  // unequal instead of throwing.
  return text.compare(0, start.size(), start) == 0;
}

TEST(DamagedFileMessage, ChosenByTheLanguageCodeWithEnglishForAnyOther) {
  struct Case {
    const wchar_t* language;
    const wchar_t* start;
    const wchar_t* caption;
  };
  // The spaces and mixed case in the codes show that both are ignored. A region suffix may follow,
  // as in es-419, but a bare zh names neither Chinese script and gets English.
  const Case cases[] = {
      {L"  zh-TW ", kTraditionalStart, L"TovrenZhelan"},
      {L"CHT", kTraditionalStart, L"TovrenZhelan"},
      {L"zh-cn", kSimplifiedStart, L"Tovren Brightwall"},
      {L"chs", kSimplifiedStart, L"Tovren Brightwall"},
      {L"RUS", L"\x0444\x0430\x0439\x043b\x044b Tovren Brightwall", L"Tovren Brightwall"},
      {L"es-419", L"Los archivos de Tovren Brightwall", L"Tovren Brightwall"},
      {L"pt", L"Os arquivos do Tovren Brightwall", L"Tovren Brightwall"},
      {L"ja", L"Tovren Brightwall\x30d5\x30a1\x30a4\x30eb", L"Tovren Brightwall"},
      {L"en", kEnglishStart, L"Tovren Brightwall"},
      {L"de", kEnglishStart, L"Tovren Brightwall"},
      {L"ko", kEnglishStart, L"Tovren Brightwall"},
      {L"", kEnglishStart, L"Tovren Brightwall"},
      {L"zh", kEnglishStart, L"Tovren Brightwall"},
  };
  for (const Case& c : cases) {
    const DamagedFileMessage message = DamagedFileMessageFor(c.language);
    EXPECT_TRUE(StartsWith(message.text, c.start))
        << testing::PrintToString(std::wstring(c.language));
    EXPECT_EQ(message.caption, c.caption);
  }
  EXPECT_EQ(DamagedFileMessageFor(L"en").text,
            L"Tovren Brightwall files have been damaged. \nPlease reinstall Tovren Brightwall "
            L"and scan for viruses. \nDamaged documents: ");
}

// Windows creates the ini file when it is missing but not its folder, so the folders must exist
// before this is called.
void WriteConfig(const std::wstring& path, const wchar_t* language) {
  ::WritePrivateProfileStringW(L"UI", L"language", language, path.c_str());
}

// The files are added from the last place searched to the first. Each new one must therefore win
// over those already there, which proves the order and not just the places.
TEST(DamagedFileWarning, ConfigIsLookedForInTheProductThenBesideAndAboveTheInstaller) {
  testing_support::ScratchFolder folder;
  const std::wstring product = folder.With(L"product");
  const std::wstring installer = folder.With(L"setup\\bin");
  ::CreateDirectoryW(product.c_str(), nullptr);
  ::CreateDirectoryW(folder.With(L"setup").c_str(), nullptr);
  ::CreateDirectoryW(installer.c_str(), nullptr);
  EXPECT_EQ(FindProductConfig(product, installer), L"");
  WriteConfig(folder.With(L"setup\\config.ini"), L"ru");
  // The path comes back with its ".." unresolved, so the comparison is with the joined string and
  // not with setup\config.ini.
  EXPECT_EQ(FindProductConfig(product, installer), installer + L"\\..\\config.ini");
  WriteConfig(installer + L"\\config.ini", L"ja");
  EXPECT_EQ(FindProductConfig(product, installer), installer + L"\\config.ini");
  WriteConfig(product + L"\\config.ini", L"vi");
  EXPECT_EQ(FindProductConfig(product, installer), product + L"\\config.ini");
}

// What the fake actions saw.
struct Seen {
  int asked = 0;
  std::wstring text, caption;
  // This is an input, set by the test before the call; the other fields are filled in by the
  // fakes.
  int answer = IDNO;
  int pages_opened = 0;
  int reports = 0;
  std::wstring reported_path;
  bool reported_opened = false;
};
// It lives at namespace scope so that the fakes reach it without capturing anything. What one run
// records stays until the next reset.
Seen seen;

DamagedFileActions FakeActions() {
  DamagedFileActions actions;
  actions.ask = [](HWND, const std::wstring& text, const std::wstring& caption) {
    ++seen.asked;
    seen.text = text;
    seen.caption = caption;
    return seen.answer;
  };
  actions.open_download_page = [] {
    ++seen.pages_opened;
    return true;
  };
  actions.send_report = [](const std::wstring& path, bool opened) {
    ++seen.reports;
    seen.reported_path = path;
    seen.reported_opened = opened;
  };
  return actions;
}

TEST(DamagedFileWarning, YesOpensTheDownloadPageAndEitherAnswerIsReported) {
  testing_support::ScratchFolder folder;
  const std::wstring config = folder.With(L"config.ini");
  WriteConfig(config, L" zh-tw ");
  const std::wstring refused = L"C:\\Program Files\\Tovren\\NvSafeMain.exe";

  // Both halves of the test start from a fresh record; without that, the counts of the second
  // would include those of the first.
  seen = Seen{};
  seen.answer = IDNO;
  ReportUntrustedFile(refused, config, FakeActions());
  EXPECT_EQ(seen.asked, 1);
  EXPECT_TRUE(StartsWith(seen.text, kTraditionalStart));
  // The refused path is the very end of the text, unchanged, after the translated words.
  EXPECT_EQ(seen.text.substr(seen.text.size() - refused.size()), refused);
  EXPECT_EQ(seen.caption, L"TovrenZhelan");
  EXPECT_EQ(seen.pages_opened, 0);
  EXPECT_EQ(seen.reports, 1);
  EXPECT_EQ(seen.reported_path, refused);
  EXPECT_FALSE(seen.reported_opened);

  seen = Seen{};
  seen.answer = IDYES;
  // Without a config file the warning is English.
  ReportUntrustedFile(refused, L"", FakeActions());
  // The whole text is compared here: the English message with the path joined straight on, since
  // the message already ends in a space.
  EXPECT_EQ(seen.text, DamagedFileMessageFor(L"en").text + refused);
  EXPECT_EQ(seen.pages_opened, 1);
  EXPECT_EQ(seen.reports, 1);
  // The fake page action returns true, and the report after Yes carries opened as true; after No
  // it was false.
  EXPECT_TRUE(seen.reported_opened);
}

}  // namespace
}  // namespace ui
