/*
 * Parses the printf syntax itself and rebuilds each conversion from checked pieces. FormatUiText
 * walks the format, gathers flags, width and precision into a new head, drops the length modifier
 * and passes the head, the letter and the next argument to Convert, which adds a length that fits
 * the value it really passes. An argument is used up only when its conversion is accepted, so an
 * unknown conversion does not shift the arguments of those after it.
 */
#include "ui/toolkit/markup_format.h"

#include <algorithm>
#include <cwchar>

#include "base/strings.h"

namespace toolkit {
namespace {

constexpr int kLimit = 512;  // largest width or precision honoured

enum class Conversion { kNone, kSigned, kUnsigned, kChar, kReal, kText };

Conversion ConversionOf(wchar_t c) {
  switch (c) {
    case L'd':
    case L'i':
      return Conversion::kSigned;
    case L'u':
    case L'o':
    case L'x':
    case L'X':
      return Conversion::kUnsigned;
    case L'c':
      return Conversion::kChar;
    case L'e':
    case L'E':
    case L'f':
    case L'F':
    case L'g':
    case L'G':
      return Conversion::kReal;
    case L's':
    case L'S':
      return Conversion::kText;
    default:
      return Conversion::kNone;
  }
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads a run of digits, keeping the number within kLimit.
int ReadBounded(const std::wstring& text, size_t* pos) {
  int value = 0;
  while (*pos < text.size() && IsDigit(text[*pos])) {
    // Clamped at each digit, so value cannot overflow: 600 goes 6, 60, 512.
    value = std::min(kLimit, value * 10 + (text[*pos] - L'0'));
    ++*pos;
  }
  return value;
}

void SkipLengthModifier(const std::wstring& text, size_t* pos) {
  static const wchar_t* const kModifiers[] = {L"I64", L"I32", L"hh", L"ll", L"h", L"l",
                                              L"L",   L"I",   L"z",  L"j",  L"t", L"w"};
  for (;;) {
    bool skipped = false;
    for (const wchar_t* m : kModifiers) {
      size_t n = std::wcslen(m);
      if (text.compare(*pos, n, m) == 0) {
        *pos += n;
        skipped = true;
        break;
      }
    }
    if (!skipped) return;
  }
}

std::wstring Natural(const FormatArg& arg) {
  switch (arg.kind()) {
    case FormatArg::Kind::kInteger:
      return base::Format(L"%I64d", arg.integer());
    case FormatArg::Kind::kReal:
      return base::Format(L"%g", arg.real());
    case FormatArg::Kind::kText:
      break;
  }
  return arg.text();
}

// head is "%", the flags, width and precision as sanitised; conv the conversion letter.
std::wstring Convert(const std::wstring& head, wchar_t conv, Conversion kind,
                     const FormatArg& arg) {
  const bool numeric_arg = arg.kind() != FormatArg::Kind::kText;
  switch (kind) {
    case Conversion::kSigned:
    case Conversion::kUnsigned:
    case Conversion::kChar: {
      // Text under a numeric letter is returned bare; the width and precision in head are not
      // applied.
      if (!numeric_arg) return arg.text();
      long long value = arg.kind() == FormatArg::Kind::kInteger
                            ? arg.integer()
                            : static_cast<long long>(arg.real());
      if (kind == Conversion::kChar) {
        return base::Format((head + L"c").c_str(), static_cast<int>(static_cast<wchar_t>(value)));
      }
      // Integers are held as long long, so I64 must be in the specifier to match the value passed,
      // whatever length the format asked for.
      return base::Format((head + L"I64" + conv).c_str(), value);
    }
    case Conversion::kReal: {
      if (!numeric_arg) return arg.text();
      double value =
          arg.kind() == FormatArg::Kind::kReal ? arg.real() : static_cast<double>(arg.integer());
      return base::Format((head + conv).c_str(), value);
    }
    case Conversion::kText:
      // Written as s even for S, since in the wide Windows printf family S means a narrow string.
      return base::Format((head + L"s").c_str(), Natural(arg).c_str());
    case Conversion::kNone:
      break;
  }
  return std::wstring();
}

}  // namespace

std::wstring FormatUiText(const std::wstring& format, const std::vector<FormatArg>& args) {
  std::wstring out;
  size_t next_arg = 0;
  size_t pos = 0;
  while (pos < format.size()) {
    const size_t start = pos;
    if (format[pos] != L'%') {
      out += format[pos++];
      continue;
    }
    ++pos;
    if (pos < format.size() && format[pos] == L'%') {
      out += L'%';
      ++pos;
      continue;
    }
    // For %05.2lf with 3.14159, the flag loop takes the 0, then 5 and .2 are added and the l is
    // dropped, so %05.2f prints 03.14.
    std::wstring head = L"%";
    while (pos < format.size() && std::wcschr(L"-+ #0", format[pos]) != nullptr) {
      head += format[pos++];
    }
    if (pos < format.size() && IsDigit(format[pos]))
      head += std::to_wstring(ReadBounded(format, &pos));
    if (pos < format.size() && format[pos] == L'.') {
      ++pos;
      head += L'.' + std::to_wstring(ReadBounded(format, &pos));
    }
    SkipLengthModifier(format, &pos);
    const wchar_t conv = pos < format.size() ? format[pos] : L'\0';
    const Conversion kind = ConversionOf(conv);
    if (kind == Conversion::kNone || next_arg >= args.size()) {
      // Copied as typed; scanning resumes after the "%" so that nothing is swallowed.
      out += format[start];
      // With the single argument 3, "%d of %d" becomes "3 of %d": the second % is copied here and
      // its d follows as ordinary text.
      pos = start + 1;
      continue;
    }
    ++pos;
    out += Convert(head, conv, kind, args[next_arg++]);
  }
  return out;
}

}  // namespace toolkit
