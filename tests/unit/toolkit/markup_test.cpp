// The markup reader: texts with inline tags cut into runs, the colour and command-id
// values, message line breaks and the formatting of translated format strings; then the
// text control's layout of those runs, measured with the skin's real fonts.
#include "ui/toolkit/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls_test_host.h"
#include "ui/toolkit/markup_format.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_text.h"

namespace toolkit {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// toolkit and not move into the unnamed one below. The wide strings are narrowed character by
// character, which is enough for the ASCII texts of the table. The colour is printed in hex, and
// std::dec then resets the stream for whatever is printed next.
void PrintTo(const MarkupRun& run, std::ostream* os) {
  *os << "{\"" << std::string(run.text.begin(), run.text.end()) << "\" font " << run.font
      << " colour " << std::hex << run.colour << std::dec << " target \""
      << std::string(run.target.begin(), run.target.end()) << "\" underline " << run.underline
      << "}";
}

namespace {

// Stands for a run that carries no font or colour of its own, as outside any tag.
constexpr int D = kMarkupDefault;

// The font is the zero-based index of the run, while the tag counts from one: {&#font=5} is
// expected as 4.
MarkupRun Plain(const wchar_t* text, int font = D, int colour = D) {
  MarkupRun run;
  run.text = text;
  run.font = font;
  run.colour = colour;
  return run;
}

// The colour comes before the font here, the reverse of Plain, because link rows often give a
// colour and seldom a font.
MarkupRun Link(const wchar_t* text, const wchar_t* target, int colour = D, bool underline = false,
               int font = D) {
  MarkupRun run = Plain(text, font, colour);
  run.target = target;
  run.underline = underline;
  return run;
}

// One row: the markup and the runs expected from it, in text order. Tags that follow each other
// directly leave no empty run between them, so such a run must not be listed.
struct MarkupCase {
  const char* name;
  const wchar_t* markup;
  std::vector<MarkupRun> runs;
};

class MarkupRuns : public ::testing::TestWithParam<MarkupCase> {};

// Comparing whole vectors also checks the number of runs, so a stray empty run or two runs merged
// into one fails the row.
TEST_P(MarkupRuns, CutsTheTextIntoStyledRuns) {
  EXPECT_EQ(ParseMarkup(GetParam().markup), GetParam().runs);
}

// The licence text as the shipped English table gives it, after formatting with 1001, 1002.
const wchar_t kLicence[] =
    L"I accept and agree to {&#a=button:1001}{&#acolor=0xffae00}License Agreement{&#/acolor}"
    L"{&#/a} and {&#a=button:1002}{&#acolor=0xffae00}Privacy Policy{&#/acolor}{&#/a}";

// Font, colour and link tags nest like stacks. In {&#font=1}a{&#font=10}b{&#/font}c the indexes go
// 0, 9 and back to 0. A font number outside 1 to 10 pushes nothing, so in the out-of-range row the
// single {&#/font} already takes back font 3 and "d" has the default again. Even an unknown tag
// ends the current run: a{&#bold}b gives two runs with equal style.
const MarkupCase kMarkupCases[] = {
    {"empty", L"", {}},
    {"plain text", L"Install", {Plain(L"Install")}},
    {"licence text",
     kLicence,
     {Plain(L"I accept and agree to "), Link(L"License Agreement", L"button:1001", 0xFFAE00),
      Plain(L" and "), Link(L"Privacy Policy", L"button:1002", 0xFFAE00)}},
    {"last closing link tag lost",
     L"Agree {&#a=button:7}{&#acolor=0xffae00}terms{&#/acolor} and more",
     {Plain(L"Agree "), Link(L"terms", L"button:7", 0xFFAE00), Link(L" and more", L"button:7")}},
    {"installing text",
     L"{&#font=5}{&#color=0x707070}Installing...{&#/color}",
     {Plain(L"Installing...", 4, 0x707070)}},
    {"font numbers count from one",
     L"{&#font=1}a{&#font=10}b{&#/font}c{&#/font}d",
     {Plain(L"a", 0), Plain(L"b", 9), Plain(L"c", 0), Plain(L"d")}},
    {"font numbers out of range push nothing",
     L"{&#font=3}a{&#font=11}b{&#font=0}c{&#/font}d",
     {Plain(L"a", 2), Plain(L"b", 2), Plain(L"c", 2), Plain(L"d")}},
    {"colour forms",
     L"{&#color=#FF0000}a{&#color=0X00ff00}b{&#color=255}c",
     {Plain(L"a", D, 0xFF0000), Plain(L"b", D, 0x00FF00), Plain(L"c", D, 255)}},
    {"link colour applies to links only, text colour to plain runs",
     L"{&#color=0x111111}{&#acolor=0x222222}p{&#a=http://x/}l{&#/a}q",
     {Plain(L"p", D, 0x111111), Link(L"l", L"http://x/", 0x222222), Plain(L"q", D, 0x111111)}},
    {"underline belongs to the run",
     L"{&#a=u}{&#underline}x{&#/underline}y",
     {Link(L"x", L"u", D, true), Link(L"y", L"u")}},
    {"nested links restore the outer one",
     L"{&#a=one}a{&#a=two}b{&#/a}c{&#/a}d",
     {Link(L"a", L"one"), Link(L"b", L"two"), Link(L"c", L"one"), Plain(L"d")}},
    {"tag names ignore case, values keep it",
     L"{&#A=Button:5}{&#ACOLOR=0XAbCdEf}W{&#/A}",
     {Link(L"W", L"Button:5", 0xABCDEF)}},
    {"closing tags beyond the bottom do nothing",
     L"{&#/a}{&#/font}{&#/color}{&#/acolor}{&#/underline}x",
     {Plain(L"x")}},
    {"/a followed by anything but color closes the link",
     L"{&#a=t}x{&#/abc}y",
     {Link(L"x", L"t"), Plain(L"y")}},
    {"unknown tags are skipped", L"a{&#bold}b{&#}c", {Plain(L"a"), Plain(L"b"), Plain(L"c")}},
    {"braces without the marker are text", L"{x} {&x}", {Plain(L"{x} {&x}")}},
    {"a marker without a closing brace is text",
     L"a{&#font=2 b {&#c",
     {Plain(L"a{&#font=2 b {&#c")}},
    {"the tag ends at the first closing brace", L"{&#a=x}y}z{&#/a}", {Link(L"y}z", L"x")}},
    {"an empty link target is no link", L"{&#a=}x", {Plain(L"x")}},
    {"huge numbers",
     L"{&#font=99999999999999999999}a{&#color=0x1234567890ABCDEF}b",
     {Plain(L"a"), Plain(L"b")}},
    {"colour without digits is black", L"{&#color=red}a", {Plain(L"a", D, 0)}},
};

// GoogleTest needs a distinct name for each row of a suite, so a new row needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Table, MarkupRuns, ::testing::ValuesIn(kMarkupCases),
                         controls_test::NameOfRow());

// A COLORREF holds red in its lowest byte, so #FF0000 is blue here, not red as in HTML. Reading
// stops at the first character that is no digit: "12abc" gives 12, and a text without digits gives
// 0. A number too large for 32 bits gives the default instead of its low bits.
TEST(MarkupValues, ColoursAreColorrefsKeptTo32Bits) {
  EXPECT_EQ(ParseMarkupColour(L"0xffae00"), 0xFFAE00);  // red 0x00, green 0xAE, blue 0xFF
  EXPECT_EQ(ParseMarkupColour(L"#FF0000"), 0xFF0000);
  EXPECT_EQ(ParseMarkupColour(L"16777215"), 0xFFFFFF);
  EXPECT_EQ(ParseMarkupColour(L"12abc"), 12);
  EXPECT_EQ(ParseMarkupColour(L""), 0);
  // The literal does not fit a positive int; the cast keeps its bit pattern, so both sides compare
  // as the same negative number.
  EXPECT_EQ(ParseMarkupColour(L"0xFF000000"), static_cast<int>(0xFF000000u));
  EXPECT_LT(ParseMarkupColour(L"0xFF000000"), 0);  // bit 31: the default colour
  EXPECT_EQ(ParseMarkupColour(L"99999999999"), kMarkupDefault);
}

// The prefix ignores case and the number may be decimal or hex. An id has to fit 16 bits: 65535 is
// accepted, 65536 refused. A missing number still counts as a command, with id 0.
TEST(MarkupValues, ButtonTargetsCarryACommandId) {
  struct Case {
    const wchar_t* target;
    bool command;
    int id;
  } cases[] = {
      {L"button:1001", true, 1001},         {L"BUTTON:0x3e9", true, 0x3E9},
      {L"button:0X10", true, 16},           {L"button:", true, 0},
      {L"button:65535", true, 65535},       {L"button:65536", false, 0},
      {L"button:99999999999999", false, 0}, {L"buttons:1", false, 0},
      {L"http://example.test/", false, 0},  {L"butto", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -7, so a call that reports success without writing the id fails the check
    // below.
    int id = -7;
    EXPECT_EQ(ParseButtonTarget(c.target, &id), c.command) << c.target;
    // After a refused target the id is not checked, so its value then is no part of what callers
    // can rely on.
    if (c.command) {
      EXPECT_EQ(id, c.id);
    }
  }
}

// The break is the two characters backslash and n, not a newline character. Each break adds one
// piece, even at the start or end of the text: "a\nb\n" has two breaks and gives "a", "b" and an
// empty piece.
TEST(MarkupValues, MessagesBreakAtBackslashN) {
  using Pieces = std::vector<std::wstring>;
  EXPECT_EQ(SplitAtLineBreaks(L"one"), Pieces({L"one"}));
  EXPECT_EQ(SplitAtLineBreaks(L""), Pieces({L""}));
  EXPECT_EQ(SplitAtLineBreaks(L"a\\nb\\n"), Pieces({L"a", L"b", L""}));
  EXPECT_EQ(SplitAtLineBreaks(L"\\n\\nx"), Pieces({L"", L"", L"x"}));
  // There is no escape for a literal backslash followed by n, so a path such as C:\new is cut and
  // loses its n.
  EXPECT_EQ(SplitAtLineBreaks(L"C:\\new\\nfolder"), Pieces({L"C:", L"ew", L"folder"}));
  EXPECT_EQ(SplitAtLineBreaks(L"real\nnewline"), Pieces({L"real\nnewline"}));
}

// The arguments carry their own type, so they need not match the conversion: %.1f turns the
// integer 2 into "2.0", %d cuts 2.9 to 2 and %s writes 7 as "7".
struct FormatCase {
  const wchar_t* format;
  std::vector<FormatArg> args;
  std::wstring expected;
};

// Arguments are used up from left to right. A conversion that finds none left, or is not
// supported, stays in the text as typed, while %% becomes one percent sign even without arguments.
// An enormous width is held to 512 characters: 511 spaces and the "1".
TEST(MarkupFormat, FillsTheGivenArgumentsOnly) {
  const FormatCase cases[] = {
      {L"{&#a=button:%d}x{&#a=button:%d}", {5006, 5007}, L"{&#a=button:5006}x{&#a=button:5007}"},
      {L"Disk space available: %.01fGB / %.01fGB",
       {12.345, 100.0},
       L"Disk space available: 12.3GB / 100.0GB"},
      {L"%5d|%-4x|%04X|%+d", {42, 255, 255, 3}, L"   42|ff  |00FF|+3"},
      {L"%ld %I64d %lld", {1, 2, 3}, L"1 2 3"},
      {L"%s and %s", {L"text", 7}, L"text and 7"},
      {L"%d%%", {50}, L"50%"},
      {L"%.1f and %d", {2, 2.9}, L"2.0 and 2"},
      {L"%c", {L'Z'}, L"Z"},
      // Formats without (enough) arguments keep their conversions as typed.
      {L"100% sure, %s", {}, L"100% sure, %s"},
      {L"%d of %d", {1}, L"1 of %d"},
      {L"%n%p%*d%q", {1, 2, 3}, L"%n%p%*d%q"},
      {L"ends in %", {1}, L"ends in %"},
      {L"%%", {}, L"%"},
      {L"%999999999d", {1}, std::wstring(511, L' ') + L"1"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatUiText(c.format, c.args), c.expected);
  }
}

// ---------------------------------------------------------------------------------------
// Layout with real fonts. Wine has no "Segoe UI"; its font mapper picks a face of its own,
// so only what holds for any face is checked: pixel heights, order and sums.

class TextLayout : public testing::Test {
 protected:
  // Width limit and font are set before SetText, so that the runs are measured with them. The
  // control starts at (10, 4) without a size and takes its size from the text through
  // kSomWndAutoSize.
  void Make(const std::wstring& markup, int max_width = -1, HFONT font = nullptr) {
    text.set_max_width(max_width);
    text.set_font(font);
    text.Create(&host.manager(), 0, 0, 10, 4, 0, 0, 0, kSomWndVisible | kSomWndAutoSize);
    text.SetText(markup);
  }
  static LONG Width(const RECT& r) { return r.right - r.left; }
  static LONG Height(const RECT& r) { return r.bottom - r.top; }

  CSomTextWnd text;
  controls_test::TestHost host{400, 60};  // last: its window goes before the text
};

// Run rectangles are relative to the control, starting at 0, 0; only the control's own rectangle
// includes its position (10, 4).
TEST_F(TextLayout, RunsSitSideBySideOnACommonBottomLine) {
  Make(L"small {&#font=10}BIG{&#/font}{&#font=6} middle");
  const auto& runs = text.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].font, 9);
  // Character heights 12, 24 and 16 pixels: each cell at least that high, in that order.
  EXPECT_GE(Height(runs[0].rect), 12);
  EXPECT_GE(Height(runs[1].rect), 24);
  EXPECT_GT(Height(runs[1].rect), Height(runs[2].rect));
  EXPECT_GT(Height(runs[2].rect), Height(runs[0].rect));
  LONG x = 0;
  // Each run must start where the one before ended, so x finishes as the sum of the widths, which
  // is the expected width of the control.
  for (const auto& run : runs) {
    EXPECT_GT(Width(run.rect), 0) << "the font measures nothing";
    EXPECT_EQ(run.rect.left, x);
    EXPECT_EQ(run.rect.bottom, Height(runs[1].rect));
    x = run.rect.right;
  }
  // A lower run is pushed down by the difference in height, which puts all bottoms on one line.
  EXPECT_EQ(runs[0].rect.top, Height(runs[1].rect) - Height(runs[0].rect));
  const RECT expected{10, 4, 10 + x, 4 + Height(runs[1].rect)};
  EXPECT_TRUE(::EqualRect(&text.rect(), &expected));
}

// Bold is only required to be no narrower, because the face the mapper picks may give both weights
// the same widths. The larger font must really be wider.
TEST_F(TextLayout, BoldAndLargerFontsMeasureWider) {
  Make(L"Install{&#font=2}Install{&#font=10}Install");
  const auto& runs = text.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_GE(Width(runs[1].rect), Width(runs[0].rect));
  EXPECT_GT(Width(runs[2].rect), Width(runs[1].rect));
}

// The first run's tag wins over the control's font. After {&#/font} the second run falls back to
// the control's font, which is the larger, and so sets the height of the control.
TEST_F(TextLayout, TheControlsFontAppliesToRunsWithoutOne) {
  Make(L"{&#font=1}a{&#/font}a", -1, Skin().Font(9));
  const auto& runs = text.runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_GT(Height(runs[1].rect), Height(runs[0].rect));
  EXPECT_EQ(text.height(), Height(runs[1].rect));
}

// The limit cuts the control's width, not the run's: the text stays one run with its full measured
// width and is not wrapped.
TEST_F(TextLayout, MaxWidthLimitsTheSize) {
  Make(L"A text much wider than thirty pixels", 30);
  ASSERT_EQ(text.runs().size(), 1u);
  EXPECT_GT(Width(text.runs()[0].rect), 30);
  EXPECT_EQ(text.width(), 30);
}

TEST_F(TextLayout, EmptyAndBrokenTextsStillLayOut) {
  Make(L"");
  EXPECT_TRUE(text.runs().empty());
  EXPECT_EQ(text.width(), 0);
  EXPECT_EQ(text.height(), 0);

  std::wstring huge(20000, L'x');
  // The tags add no text, but they end the run of x characters. The final marker has no closing
  // brace and so becomes text, in a second run of its own.
  huge += L"{&#font=7}{&#a=button:1}{&#unknown}{&#color=#FFFFFFFFFFFFFFFF}{&#";
  text.SetText(huge);
  ASSERT_EQ(text.runs().size(), 2u);
  EXPECT_EQ(text.runs()[1].text, L"{&#");
  EXPECT_EQ(text.runs()[1].rect.left, text.runs()[0].rect.right);
  EXPECT_TRUE(text.IsTransparent());
}

// The point (12, 6) lies 2 pixels inside the control at (10, 4), on its first run. Setting an
// equal text keeps the hovered run; a change in the case of one letter is a new text and resets it
// to -1, no run.
TEST_F(TextLayout, SameTextAgainChangesNothing) {
  Make(L"{&#a=button:5}link");
  host.Move(12, 6);
  ASSERT_EQ(text.hovered_run(), 0);
  text.SetText(L"{&#a=button:5}link");
  EXPECT_EQ(text.hovered_run(), 0);
  text.SetText(L"{&#a=button:5}Link");
  EXPECT_EQ(text.hovered_run(), -1);
}

}  // namespace
}  // namespace toolkit
