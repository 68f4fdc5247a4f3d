// printf-style formatting of UI texts whose format comes from the language table.
// The format is data written by translators, so it is never handed to the C library as a
// format: each conversion takes the next argument given here, and a conversion with no
// argument left (a "%" in a message formatted without arguments, or one placeholder too
// many in a translation) is kept as typed instead of reading arguments that do not exist.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace toolkit {

// One argument; the constructors are implicit so that callers write {5006, 5007}.
class FormatArg {
 public:
  enum class Kind { kInteger, kReal, kText };

  FormatArg(int value) : kind_(Kind::kInteger), integer_(value) {}
  FormatArg(unsigned value) : kind_(Kind::kInteger), integer_(value) {}
  FormatArg(long value) : kind_(Kind::kInteger), integer_(value) {}
  FormatArg(unsigned long value) : kind_(Kind::kInteger), integer_(static_cast<long long>(value)) {}
  FormatArg(long long value) : kind_(Kind::kInteger), integer_(value) {}
  FormatArg(double value) : kind_(Kind::kReal), real_(value) {}
  FormatArg(const wchar_t* value) : kind_(Kind::kText), text_(value ? value : L"") {}
  FormatArg(std::wstring value) : kind_(Kind::kText), text_(std::move(value)) {}

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  double real() const { return real_; }
  const std::wstring& text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  double real_ = 0;
  std::wstring text_;
};

// Conversions: d i u o x X c (whole numbers), e E f F g G (floating point), s S (text; a
// number prints in its natural form), with the flags "-+ #0", a width and a precision
// (each limited to 512) and any length modifier (ignored: the argument's own type counts).
// "%%" is one "%". A number meets a conversion of the other numeric kind converted; a
// text under a numeric conversion prints as the text. Anything else ("%n", "%p", "%*d",
// an unknown letter, a conversion with no argument left) is copied as typed.
std::wstring FormatUiText(const std::wstring& format, const std::vector<FormatArg>& args);

}  // namespace toolkit
