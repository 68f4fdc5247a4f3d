// The addresses the reports are sent to: the URL table filled from the link file's
// strings, the templates filled with the snapshot, and the three kinds of install report.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "report/install_report.h"
#include "report/url_table.h"
#include "report/url_template.h"

namespace {

using namespace report;

// %s and %d alike take the next value as text, and values go in unescaped, so A&B=C stays as it
// is. A placeholder with no value left becomes empty: a=%s&b=%s&c=%s with the single value 1 gives
// a=1&b=&c=. Surplus values are dropped, %% shrinks to one percent sign, and a percent sign before
// other characters is copied.
TEST(FillTemplate, PlaceholdersTakeTheValuesInOrderAndOtherPercentSignsStay) {
  struct Case {
    const wchar_t* pattern;
    std::initializer_list<std::wstring> values;
    const wchar_t* expected;
  } cases[] = {
      {L"a=%s&b=%s", {L"1", L"2"}, L"a=1&b=2"},
      {L"id=%d&m=%s", {L"115", L"x"}, L"id=115&m=x"},
      {L"p%20q/%s", {L"v"}, L"p%20q/v"},
      {L"100%%/%s", {L"v"}, L"100%/v"},
      {L"a=%s&b=%s&c=%s", {L"1"}, L"a=1&b=&c="},
      {L"a=%s", {L"1", L"2"}, L"a=1"},
      {L"%n%x%", {L"1"}, L"%n%x%"},
      {L"ch=%s", {L"A&B=C"}, L"ch=A&B=C"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillTemplate(c.pattern, c.values), c.expected) << c.pattern;
}

// Keyed by string ID. Values such as u161 carry their own ID, so a wrong slot shows at once which
// string it was filled from. 1001 and 114 are bases that page names get appended to, which is why
// they end in a slash.
std::map<UINT, std::wstring> LinkStrings() {
  return {{1001, L"http://s/safei18n/"}, {114, L"http://t/"}, {161, L"u161"}, {202, L"dl/%s/%s/"},
          {3201, L"u3201"}, {406, L"u406"}, {508, L"u508"}, {805, L"u805"}, {1200, L"u1200"}};
}

// An ID without an entry is answered with an empty string, which is how the table learns that a
// string is missing.
UrlTable FilledTable(const std::map<UINT, std::wstring>& strings) {
  UrlTable table;
  table.Fill([&strings](UINT id) {
    auto found = strings.find(id);
    return found == strings.end() ? std::wstring() : found->second;
  });
  return table;
}

TEST(UrlTable, SlotsComeFromTheirStringsAndPagesFromTheirBase) {
  const UrlTable table = FilledTable(LinkStrings());
  struct Case {
    size_t slot;
    const wchar_t* expected;
  } cases[] = {
      {7, L"http://s/safei18n/ins.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
      {9, L"http://s/safei18n/up.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
      {17, L"http://s/safei18n/"},
      {62, L"http://s/safei18n/"},
      {26, L"http://t/safe/instcomp.htm?soft=6701&status=%d&mid=%s"},
      {28, L"http://t/safe/instcomp.htm?soft=6701&status=%d&sda=%d&sdb=%d&mid=%s"},
      {18, L"u161"},
      {34, L"u3201"},
      {35, L"dl/%s/%s/"},
      {43, L"u406"},
      {51, L"u508"},
      {60, L"u805"},
      {72, L"u1200"},
      {19, L""},  // string 162 is missing
      {0, L""},
      {3, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(table[c.slot], c.expected) << "slot " << c.slot;
}

// Filling with no strings still joins the pages, so the slot holds a relative address without a
// host. This differs from a failed Load, which leaves the page slots empty.
TEST(UrlTable, APageOnAMissingBaseIsThePageAlone) {
  const UrlTable table = FilledTable({});
  EXPECT_EQ(table[UrlTable::kInstallPage], L"ins.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s");
  EXPECT_EQ(table[UrlTable::kBase], L"");
}

// A failed Load sets only the base to the built-in one and doesn't build the pages from it. The
// install page therefore stays empty, and an empty page is what keeps a report from being sent.
TEST(UrlTable, WithoutALinkFileTheBaseIsTheBuiltInOne) {
  UrlTable table;
  EXPECT_FALSE(table.Load(L""));
  EXPECT_FALSE(table.Load(L"C:\\no\\such\\product"));
  EXPECT_EQ(table[UrlTable::kBase], UrlTable::DefaultBase());
  // The path that was tried is kept although nothing could be loaded from it; it comes from the
  // second call, which replaces what the first one left.
  EXPECT_EQ(table[UrlTable::kResourceFile],
            L"C:\\no\\such\\product\\i18n\\default\\UrlSettings.dll.locale");
  EXPECT_EQ(table[UrlTable::kInstallPage], L"");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // address begins with https.
  EXPECT_EQ(UrlTable::DefaultBase().rfind(L"https://", 0), 0u);
  EXPECT_NE(UrlTable::DefaultBase().find(L"/safei18n/"), std::wstring::npos);
}

ProductInfo Snapshot(const std::wstring& lan, const std::wstring& ch) {
  ProductInfo info;
  info.mid = L"0123456789abcdef0123456789abcdef";
  info.ver = L"1.2.3.4";
  info.lan = lan;
  info.ch = ch;
  info.os = L"10.0-x64";
  info.urls.Fill([](UINT id) { return id == 1001 ? std::wstring(L"http://s/") : std::wstring(); });
  return info;
}

// The status is decisive first: anything but 0 here goes to err_link, even for an upgrade, with id
// in front and ref=ts at the end. With status 0, installed_before picks up.htm, otherwise ins.htm,
// and only ins.htm carries ue. ACP and GEOID are appended to both success addresses but not to the
// failure one.
TEST(InstallReportUrl, EachOutcomeHasItsAddress) {
  ReportContext first;
  first.code_page = 1252;
  first.nation = 244;
  first.err_link = L"http://e/ins_err.htm?";
  // The variants are copies of first, so its common values have to be set before this point.
  ReportContext opted_out = first;
  opted_out.user_experience = false;
  ReportContext upgrade = first;
  upgrade.installed_before = true;
  ReportContext no_err_link = first;
  no_err_link.err_link.clear();
  // The run of parameters that most rows share, in the order the page templates name them. The row
  // with an empty lan has to spell it out itself.
  const std::wstring values = L"mid=0123456789abcdef0123456789abcdef&ver=1.2.3.4&lan=en&os=10.0-x64";
  struct Case {
    const char* name;
    int status;
    const ReportContext& context;
    ProductInfo info;
    std::wstring expected;
  } cases[] = {
      {"first install", 0, first, Snapshot(L"en", L"RU.1"),
       L"http://s/ins.htm?" + values + L"&ch=RU.1&ue=1&ACP=1252&GEOID=244"},
      {"opted out", 0, opted_out, Snapshot(L"en", L"RU.1"),
       L"http://s/ins.htm?" + values + L"&ch=RU.1&ue=0&ACP=1252&GEOID=244"},
      {"upgrade", 0, upgrade, Snapshot(L"en", L"RU.1"),
       L"http://s/up.htm?" + values + L"&ch=RU.1&ACP=1252&GEOID=244"},
      {"upgrade ignores the opt-out", 0, upgrade, Snapshot(L"en", L""),
       L"http://s/up.htm?" + values + L"&ch=&ACP=1252&GEOID=244"},
      {"channel with an ampersand", 0, first, Snapshot(L"en", L"A&b=c"),
       L"http://s/ins.htm?" + values + L"&ch=A&b=c&ue=1&ACP=1252&GEOID=244"},
      {"no config.ini", 0, first, Snapshot(L"", L""),
       L"http://s/ins.htm?mid=0123456789abcdef0123456789abcdef&ver=1.2.3.4&lan=&os=10.0-x64"
       L"&ch=&ue=1&ACP=1252&GEOID=244"},
      {"failure", 115, upgrade, Snapshot(L"en", L"RU.1"),
       L"http://e/ins_err.htm?id=115&" + values + L"&ch=RU.1&ref=ts"},
      {"failure without an address", 115, no_err_link, Snapshot(L"en", L"RU.1"), L""},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallReportUrl(c.status, c.info, c.context), c.expected) << c.name;
}

// A default ProductInfo has a table that was neither loaded nor filled. Its page slots are empty,
// and both the install and the upgrade address must then be empty rather than a bare query string.
TEST(InstallReportUrl, NothingIsSentWithoutTheLinkFile) {
  ProductInfo info;
  EXPECT_EQ(InstallReportUrl(0, info, ReportContext{}), L"");
  ReportContext upgrade;
  upgrade.installed_before = true;
  EXPECT_EQ(InstallReportUrl(0, info, upgrade), L"");
}

TEST(DamagedFileReportUrl, NamesTheFileWithoutItsFolder) {
  const ProductInfo info = Snapshot(L"en", L"RU.1");
  EXPECT_EQ(DamagedFileReportUrl(L"C:\\Program Files\\Tovren\\NvSafeMain.exe", true, info),
            L"http://s/nosign.htm?f=NvSafeMain.exe&re=y&mid=0123456789abcdef0123456789abcdef"
            L"&ver=1.2.3.4&lan=en&os=10.0-x64&ch=RU.1");
  // The prefix is 20 characters long, so finding the text at position 20 proves that f and re are
  // the first parameters of the query, with re=n for false.
  EXPECT_EQ(DamagedFileReportUrl(L"a.dll", false, info).find(L"f=a.dll&re=n&"),
            std::wstring(L"http://s/nosign.htm?").size());
  EXPECT_EQ(DamagedFileReportUrl(L"", true, info), L"");
}

TEST(DownloadPageUrlFor, NeedsBothLanguageAndChannel) {
  EXPECT_EQ(DownloadPageUrlFor(L"http://d/%s/%s/", L"ru", L"RU.1"), L"http://d/ru/RU.1/");
  EXPECT_EQ(DownloadPageUrlFor(L"", L"ru", L"RU.1"),
            FillTemplate(UrlTable::DefaultDownloadPage(), {L"ru", L"RU.1"}));
  const std::wstring built_in = DownloadPageUrlFor(L"", L"ru", L"RU.1");
  EXPECT_EQ(built_in.rfind(L"https://", 0), 0u) << built_in;
  // The expected ending is 14 characters long; comparing just the tail leaves the host open.
  EXPECT_EQ(built_in.substr(built_in.size() - 14), L"/d/ts/ru/RU.1/") << built_in;
  EXPECT_EQ(DownloadPageUrlFor(L"http://d/%s/%s/", L"", L"RU.1"), L"");
  EXPECT_EQ(DownloadPageUrlFor(L"http://d/%s/%s/", L"ru", L""), L"");
}

}  // namespace
