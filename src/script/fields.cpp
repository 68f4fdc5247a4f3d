/*
 * Cuts a line at each bar from left to right.
 */
#include "script/fields.h"

#include "base/strings.h"

namespace script {

Fields SplitFields(const std::wstring& line) {
  Fields fields;
  size_t start = 0;
  for (;;) {
    size_t bar = line.find(L'|', start);
    if (bar == std::wstring::npos) break;
    fields.push_back(base::TrimRightWhite(line.substr(start, bar - start)));
    start = bar + 1;
  }
  // An empty field between bars is kept, but not one at the end: "a||b" gives three fields, "a|b|"
  // only two.
  if (start < line.size()) fields.push_back(line.substr(start));
  return fields;
}

}  // namespace script
