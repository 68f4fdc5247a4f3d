// Text helpers: UTF-8/UTF-16 conversion, case handling, printf-style formatting.
#pragma once

#include <string>
#include <vector>

namespace base {

std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

// Lower-cases A..Z directly and everything else through the C library's mapping.
std::wstring ToLower(std::wstring text);

// Case-insensitive equality (letters compared after ToLower).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// swprintf into a string of any length.
std::wstring Format(const wchar_t* format, ...);

// Reads a signed decimal number the way the C library's wcstol does with base 10:
// leading white space and a sign are accepted, reading stops at the first non-digit,
// and no digits at all give 0.
int ParseDecimal(const std::wstring& text);

// Removes trailing blanks, tabs, CRs and LFs.
std::wstring TrimRightWhite(std::wstring text);
// Removes leading and trailing blanks, tabs, CRs and LFs.
std::wstring TrimWhite(const std::wstring& text);

}  // namespace base
