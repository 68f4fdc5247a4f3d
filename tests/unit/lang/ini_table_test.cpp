// The INI reader's grammar, one case per rule of the resource text.
#include "data/ini_table.h"

#include <gtest/gtest.h>

#include <map>

#include "data/lang_config.h"
#include "lang_test_support.h"

namespace {

using Dump = std::map<std::wstring, data::IniSection>;

// Every entry the reader kept, section by section (the unnamed section included).
Dump DumpOf(const data::CIniTable& table) {
  Dump dump;
  std::vector<std::wstring> names = table.Sections();
  // Sections() lists the unnamed section only when the text has a [] header, yet entries before
  // the first header land there too. Asking for it twice does no harm, as the second copy replaces
  // the first.
  names.push_back(L"");
  for (const std::wstring& name : names) {
    data::IniSection section;
    // A section the table lacks is left out, while one without entries appears as an empty map, so
    // the comparison tells the two apart.
    if (table.CopySection(name, &section)) dump[name] = section;
  }
  return dump;
}

struct GrammarCase {
  const char* rule;
  std::vector<unsigned char> bytes;
  bool parsed;
  std::vector<std::wstring> sections;
  Dump entries;
};

std::vector<unsigned char> Text(const std::wstring& text) {
  return lang_test::Utf16Bytes(text, false);
}
std::vector<unsigned char> WithBom(const std::wstring& text) {
  return lang_test::Utf16Bytes(text, true);
}

TEST(IniTableGrammar, ParsesEachRuleOfTheText) {
  // Lines end at LF and lose the white space before it, which also removes the CR; text after the
  // last LF keeps its tail. A header counts only with [ as the first character of its line, so the
  // indented ones are lines without = and are ignored. The NUL row passes the length 15 because
  // building the string from the pointer alone would stop at the NUL.
  const GrammarCase cases[] = {
      {"byte-order mark skipped", WithBom(L"[a]\nk=v"), true, {L"a"}, {{L"a", {{L"k", L"v"}}}}},
      {"CRLF lines",
       Text(L"[a]\r\nk=v\r\nj=w\r\n"),
       true,
       {L"a"},
       {{L"a", {{L"j", L"w"}, {L"k", L"v"}}}}},
      {"white space trimmed before an LF, kept after the last",
       Text(L"[a]\nk=v \t\r\nj=w \t"),
       true,
       {L"a"},
       {{L"a", {{L"j", L"w \t"}, {L"k", L"v"}}}}},
      {"leading white space kept",
       Text(L"[a]\n k =v\n [b]\n"),
       true,
       {L"a"},
       {{L"a", {{L" k ", L"v"}}}}},
      {"header ends at the first ]", Text(L"[a]b]\nk=v"), true, {L"a"}, {{L"a", {{L"k", L"v"}}}}},
      {"header beats =", Text(L"[x=y]\nk=v"), true, {L"x=y"}, {{L"x=y", {{L"k", L"v"}}}}},
      {"[ without ] is an entry", Text(L"[a]\n[b=c"), true, {L"a"}, {{L"a", {{L"[b", L"c"}}}}},
      {"first = splits", Text(L"[a]\nk=x=y="), true, {L"a"}, {{L"a", {{L"k", L"x=y="}}}}},
      {"last duplicate wins", Text(L"[a]\nk=1\nk=2"), true, {L"a"}, {{L"a", {{L"k", L"2"}}}}},
      {"repeated header re-opens",
       Text(L"[a]\nx=1\n[b]\ny=2\n[a]\nz=3"),
       true,
       {L"a", L"b"},
       {{L"a", {{L"x", L"1"}, {L"z", L"3"}}}, {L"b", {{L"y", L"2"}}}}},
      {"lines without = ignored",
       Text(L"[a]\n{&#/a}\n\t\t\n\nk=v"),
       true,
       {L"a"},
       {{L"a", {{L"k", L"v"}}}}},
      {"entries before a header",
       Text(L"k=v\n[a]\n[]\nj=w"),
       true,
       {L"a", L""},
       {{L"", {{L"j", L"w"}, {L"k", L"v"}}}, {L"a", {}}}},
      {"names are case-sensitive",
       Text(L"[a]\nk=1\nK=2\n[A]\n"),
       true,
       {L"a", L"A"},
       {{L"A", {}}, {L"a", {{L"K", L"2"}, {L"k", L"1"}}}}},
      {"text ends at a NUL",
       Text(std::wstring(L"[a]\nk=v\0[b]\nj=w", 15)),
       true,
       {L"a"},
       {{L"a", {{L"k", L"v"}}}}},
      {"no section", Text(L"k=v\nj=w\n"), false, {}, {{L"", {{L"j", L"w"}, {L"k", L"v"}}}}},
      {"indented header is no header", Text(L" [a]\n"), false, {}, {}},
      {"empty", {}, false, {}, {}},
  };
  for (const GrammarCase& c : cases) {
    SCOPED_TRACE(c.rule);
    data::CIniTable table;
    EXPECT_EQ(table.LoadBytes(c.bytes.data(), c.bytes.size()), c.parsed);
    EXPECT_EQ(table.Sections(), c.sections);
    EXPECT_EQ(DumpOf(table), c.entries);
  }
}

TEST(IniTableGrammar, RefusesTextsOfAMillionBytesOrMore) {
  // Byte size plus one may be 1,000,000 at most; an odd size leaves half a unit, zero-filled.
  for (size_t size : {size_t{999999}, size_t{1000000}}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> bytes = WithBom(L"[a]\nk=v\n");
    // Padding bytes of 0x20 pair up as U+2020, which is neither white space nor a line end. They
    // form one line without = after the last LF, so they change the size and not the entries.
    bytes.resize(size, 0x20);
    data::CIniTable table;
    const bool small_enough = size < 1000000;
    EXPECT_EQ(table.LoadBytes(bytes.data(), bytes.size()), small_enough);
    EXPECT_EQ(table.GetString(L"a", L"k"), small_enough ? L"v" : L"");
  }
}

TEST(IniTableGrammar, ReloadingForgetsTheEarlierText) {
  data::CIniTable table = lang_test::TableFromText(L"[a]\nk=v");
  // A text without a header makes the load fail, yet the old section must be gone: a failed load
  // does not keep the earlier table.
  std::vector<unsigned char> bytes = WithBom(L"no header");
  EXPECT_FALSE(table.LoadBytes(bytes.data(), bytes.size()));
  EXPECT_TRUE(table.Sections().empty());
  EXPECT_FALSE(table.HasSection(L"a"));
}

TEST(IniTableValues, GetIntReadsDecimalTheWayTheTableWritesIt) {
  const data::CIniTable table =
      lang_test::TableFromText(L"[n]\nplain=254\nsigned= -12x\nhex=0x10\nword=abc\nempty=\n");
  // The default 7 is only for a missing section or key. Text that is there but is no number gives
  // 0; digits are read up to the first other character, so -12x gives -12 and 0x10 gives 0.
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    int expected;
  } cases[] = {
      {L"n", L"plain", 254}, {L"n", L"signed", -12}, {L"n", L"hex", 0},      {L"n", L"word", 0},
      {L"n", L"empty", 0},   {L"n", L"missing", 7},  {L"none", L"plain", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(table.GetInt(c.section, c.key, 7), c.expected);
  }
  EXPECT_EQ(table.GetString(L"none", L"plain"), L"");
}

TEST(IniTableValues, CopySectionClearsTheOutputFirst) {
  const data::CIniTable table = lang_test::TableFromText(L"[a]\nk=v\n");
  data::IniSection out{{L"stale", L"x"}};
  EXPECT_FALSE(table.CopySection(L"b", &out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(table.CopySection(L"a", &out));
  EXPECT_EQ(out, (data::IniSection{{L"k", L"v"}}));
}

TEST(ListSplitting, KeepsInnerEmptyPiecesAndTheRemainderAsItIs) {
  // A piece ended by a separator loses its trailing white space; the rest after the last separator
  // is kept as it is, and dropped when empty. So a;;b; gives three pieces and a lone ; gives one
  // empty piece.
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {L"en;zh-TW;ru", {L"en", L"zh-TW", L"ru"}},
      {L"a;;b;", {L"a", L"", L"b"}},
      {L"a \t;b ", {L"a", L"b "}},
      {L" a; b", {L" a", L" b"}},
      {L"", {}},
      {L";", {L""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(data::SplitList(c.text, L';'), c.pieces);
  }
  // With LF as the separator the same trimming takes off the CR.
  EXPECT_EQ(data::SplitList(L"x\r\ny", L'\n'), (std::vector<std::wstring>{L"x", L"y"}));
}

}  // namespace
