/*
 * Cuts marked-up text into runs in a single pass. ParseMarkup gathers plain characters and, at
 * each complete tag, closes the gathered text with the style in force before the tag changes that
 * style, so a tag affects only what follows it. The style is a set of independent stacks, so tags
 * of different kinds may overlap without nesting properly. Font, colour and button numbers all go
 * through ReadNumber, which clamps instead of wrapping.
 */
#include "ui/toolkit/markup.h"

#include <cstdint>

#include "base/strings.h"

namespace toolkit {
namespace {

constexpr wchar_t kTagOpen[] = L"{&#";
constexpr size_t kTagOpenLength = 3;
constexpr int kSkinFontCount = 10;

int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  // Larger than both bases in use, so any other character ends a number; in base 10 the letters a
  // to f end it too.
  return 99;
}

// Reads digits of the base from pos on; a value beyond 32 bits stays at 0xFFFFFFFF, so
// that translators' typos cannot wrap round into some other valid number.
uint32_t ReadNumber(const std::wstring& text, size_t pos, int base) {
  uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    int digit = DigitValue(text[pos]);
    if (digit >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Multiplying 0x100000000 by at least 10 keeps it above the limit, so later digits cannot
    // bring it back into range, and 64 bits have room for that step.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // sticky overflow
  }
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

bool HasHexPrefix(const std::wstring& text, size_t pos) {
  return text.size() >= pos + 2 && text[pos] == L'0' &&
         (text[pos + 1] == L'x' || text[pos + 1] == L'X');
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& lower_prefix) {
  return text.size() >= lower_prefix.size() &&
         base::ToLower(text.substr(0, lower_prefix.size())) == lower_prefix;
}

// Each stack keeps its bottom entry: a pop with one entry left does nothing.
template <typename T>
class StyleStack {
 public:
  explicit StyleStack(T bottom) : entries_{bottom} {}
  void Push(T value) { entries_.push_back(std::move(value)); }
  void Pop() {
    if (entries_.size() > 1) entries_.pop_back();
  }
  // Returned by value because a vector of bool holds no bool objects to refer to.
  T Top() const { return entries_.back(); }

 private:
  std::vector<T> entries_;
};

struct StyleState {
  StyleStack<int> font{kMarkupDefault};
  StyleStack<int> colour{kMarkupDefault};
  StyleStack<int> link_colour{kMarkupDefault};
  StyleStack<std::wstring> link{std::wstring()};
  StyleStack<bool> underline{false};

  MarkupRun Close(std::wstring text) const {
    MarkupRun run;
    run.text = std::move(text);
    run.font = font.Top();
    run.target = link.Top();
    // Needs run.target set first: a link takes its colour from the acolor stack, so color tags do
    // not touch it.
    run.colour = run.IsLink() ? link_colour.Top() : colour.Top();
    run.underline = underline.Top();
    return run;
  }

  // tag is the text between "{&#" and "}". The names are prefixes, tried in this order;
  // "/acolor" must come before "/a".
  void Apply(const std::wstring& tag) {
    const std::wstring name = base::ToLower(tag);
    // Names are matched in lower case, but values are cut from the original tag so that a link
    // target keeps its case.
    auto value = [&](size_t name_length) { return tag.substr(name_length); };
    if (name.compare(0, 2, L"a=") == 0) {
      // An empty value pushes an empty target, which makes the text plain until the matching /a.
      link.Push(value(2));
    } else if (name.compare(0, 9, L"underline") == 0) {
      underline.Push(true);
    } else if (name.compare(0, 10, L"/underline") == 0) {
      underline.Pop();
    } else if (name.compare(0, 7, L"acolor=") == 0) {
      link_colour.Push(ParseMarkupColour(value(7)));
    } else if (name.compare(0, 7, L"/acolor") == 0) {
      link_colour.Pop();
    } else if (name.compare(0, 2, L"/a") == 0) {
      link.Pop();
    } else if (name.compare(0, 5, L"font=") == 0) {
      uint32_t number = ReadNumber(tag, 5, 10);
      // Tags count fonts from 1 and runs from 0: font=3 pushes 2, while font=0 and font=11 push
      // nothing.
      if (number >= 1 && number <= kSkinFontCount) font.Push(static_cast<int>(number) - 1);
    } else if (name.compare(0, 5, L"/font") == 0) {
      font.Pop();
    } else if (name.compare(0, 6, L"color=") == 0) {
      colour.Push(ParseMarkupColour(value(6)));
    } else if (name.compare(0, 6, L"/color") == 0) {
      colour.Pop();
    }
  }
};

}  // namespace

bool operator==(const MarkupRun& a, const MarkupRun& b) {
  return a.text == b.text && a.font == b.font && a.colour == b.colour && a.target == b.target &&
         a.underline == b.underline;
}

std::vector<MarkupRun> ParseMarkup(const std::wstring& markup) {
  std::vector<MarkupRun> runs;
  StyleState style;
  std::wstring pending;
  // Once no "}" follows a "{&#", none follows any later one either.
  bool closing_brace_left = true;
  size_t pos = 0;
  while (pos < markup.size()) {
    if (closing_brace_left && markup.compare(pos, kTagOpenLength, kTagOpen) == 0) {
      size_t close = markup.find(L'}', pos + kTagOpenLength);
      if (close != std::wstring::npos) {
        if (!pending.empty()) runs.push_back(style.Close(std::move(pending)));
        pending.clear();
        // For a{&#a=x}b, pos is 1 and close is 7, so the tag is the 3 characters from 4, a=x, and
        // scanning goes on at 8 with b.
        style.Apply(markup.substr(pos + kTagOpenLength, close - pos - kTagOpenLength));
        pos = close + 1;
        continue;
      }
      closing_brace_left = false;
    }
    pending += markup[pos++];
  }
  if (!pending.empty()) runs.push_back(style.Close(std::move(pending)));
  return runs;
}

int ParseMarkupColour(const std::wstring& value) {
  uint32_t number;
  if (!value.empty() && value[0] == L'#') {
    number = ReadNumber(value, 1, 16);
  } else if (HasHexPrefix(value, 0)) {
    number = ReadNumber(value, 2, 16);
  } else {
    number = ReadNumber(value, 0, 10);
  }
  return static_cast<int>(number);
}

bool ParseButtonTarget(const std::wstring& target, int* id) {
  static const std::wstring kPrefix = L"button:";
  if (!StartsWithNoCase(target, kPrefix)) return false;
  const size_t pos = kPrefix.size();
  uint32_t number =
      HasHexPrefix(target, pos) ? ReadNumber(target, pos + 2, 16) : ReadNumber(target, pos, 10);
  // button:0x1F gives 31 and button:1F gives 1. A number too large for 32 bits arrives as
  // 0xFFFFFFFF and fails this same check; id is then left untouched.
  if (number > 0xFFFF) return false;
  *id = static_cast<int>(number);
  return true;
}

std::vector<std::wstring> SplitAtLineBreaks(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  for (;;) {
    size_t brk = text.find(L"\\n", start);
    if (brk == std::wstring::npos) break;
    pieces.push_back(text.substr(start, brk - start));
    start = brk + 2;
  }
  // Runs even when start is at the end of the text, so a text ending in a break gets a final empty
  // piece.
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace toolkit
