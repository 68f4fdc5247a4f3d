// The inline markup of the UI texts: a text with tags of the form {&#name} cut into runs
// of uniform style. Pure text work: fonts are skin font indices, colours COLORREF values.
#pragma once

#include <string>
#include <vector>

namespace toolkit {

// The style value meaning "not set by the markup": the control's font, the control's
// colour (plain runs) or the default link colour (links).
constexpr int kMarkupDefault = -1;

struct MarkupRun {
  std::wstring text;
  int font = kMarkupDefault;    // skin font index 0..9
  int colour = kMarkupDefault;  // COLORREF; any negative value means kMarkupDefault
  std::wstring target;          // the link target; empty: not a link
  bool underline = false;       // the link underlines while the cursor is over it

  bool IsLink() const { return !target.empty(); }
};

bool operator==(const MarkupRun& a, const MarkupRun& b);

// Cuts markup into runs. Never fails: unknown tags are skipped, a "{" without "&#" or a
// "{&#" without a later "}" is text, closing tags without an opening one do nothing, and
// tags left open stay in force to the end. Empty runs are never produced.
std::vector<MarkupRun> ParseMarkup(const std::wstring& markup);

// A colour value of the markup: "#" or "0x"/"0X" and hexadecimal digits, else decimal
// digits; reading stops at the first other character (no digits read as 0). The number
// is kept to 32 bits and read as signed, so a value with bit 31 set (or one too large for
// 32 bits, which reads as 0xFFFFFFFF) means kMarkupDefault.
int ParseMarkupColour(const std::wstring& value);

// A link target of the form "button:" (any case) and a command id, hexadecimal after
// "0x"/"0X", else decimal (no digits read as 0). Returns false for any other target and
// for an id that cannot travel in a WM_COMMAND (above 0xFFFF).
bool ParseButtonTarget(const std::wstring& target, int* id);

// Cuts a message text at each backslash-n pair (the two characters '\\' and 'n'). Empty
// pieces are kept, so the result has one piece more than there are breaks.
std::vector<std::wstring> SplitAtLineBreaks(const std::wstring& text);

}  // namespace toolkit
