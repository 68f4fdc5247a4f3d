/*
 * Converts text between UTF-8 and UTF-16, folds case, formats, parses and trims. The functions
 * share no data, and the conversions and trims give empty text back as empty.
 */
#include "base/strings.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace base {

std::wstring Utf8ToWide(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures. Because the length is passed explicitly, no terminator is
  // counted and n is exactly the size to fill.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                        nullptr);
  return out;
}

std::wstring ToLower(std::wstring text) {
  for (auto& c : text) {
    if (c >= L'A' && c <= L'Z') {
      c = static_cast<wchar_t>(c - L'A' + L'a');
    } else if (c >= 0x80) {
      // Unlike the A..Z branch, this mapping depends on the C locale in force.
      c = static_cast<wchar_t>(std::towlower(c));
    }
  }
  return text;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && ToLower(a) == ToLower(b);
}

std::wstring Format(const wchar_t* format, ...) {
  std::wstring out(256, L'\0');
  for (;;) {
    va_list args;
    // Formatting uses the arguments up, so each pass starts them anew.
    va_start(args, format);
    int n = _vsnwprintf(&out[0], out.size(), format, args);
    va_end(args);
    // A result equal to the size left no room for the terminator, so it is retried like a negative
    // one: 300 characters fail at 256 and fit at 512.
    if (n >= 0 && static_cast<size_t>(n) < out.size()) {
      out.resize(static_cast<size_t>(n));
      return out;
    }
    out.resize(out.size() * 2);
  }
}

int ParseDecimal(const std::wstring& text) {
  return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

std::wstring TrimRightWhite(std::wstring text) {
  size_t end = text.find_last_not_of(L" \t\r\n");
  // With "ab \n" the last kept character is at 1, so erasing starts at 2; npos means all white
  // space and erases everything.
  text.erase(end == std::wstring::npos ? 0 : end + 1);
  return text;
}

std::wstring TrimWhite(const std::wstring& text) {
  size_t first = text.find_first_not_of(L" \t\r\n");
  if (first == std::wstring::npos) return {};
  size_t last = text.find_last_not_of(L" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace base
