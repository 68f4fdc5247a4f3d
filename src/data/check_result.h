// The outcome of one start check: which kind of problem, its status code and the
// language-table key of the message that explains it.
#pragma once

#include <string>

namespace data {

struct CheckResult {
  int kind = 0;      // 0: nothing found
  int code = 0;      // status code (0 when nothing was found)
  std::wstring key;  // message key of the language table
};

}  // namespace data
