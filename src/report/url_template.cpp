/*
 * Copies the pattern in a single pass from left to right; inserted values are not scanned again,
 * so a "%s" inside a value stays literal.
 */
#include "report/url_template.h"

namespace report {

std::wstring FillTemplate(const std::wstring& pattern,
                          std::initializer_list<std::wstring> values) {
  std::wstring out;
  auto next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    // A percent sign at the very end sees a null here and is copied as it is.
    const wchar_t following = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
    if (c != L'%' || (following != L's' && following != L'd' && following != L'%')) {
      out += c;
      continue;
    }
    ++i;
    if (following == L'%') {
      out += L'%';
    } else if (next != values.end()) {
      out += *next++;
    }
  }
  return out;
}

}  // namespace report
