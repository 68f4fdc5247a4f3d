// Splitting a script line into its "|"-separated fields.
#pragma once

#include <string>
#include <vector>

namespace script {

using Fields = std::vector<std::wstring>;

// Every field followed by a bar loses its trailing blanks, tabs, CRs and LFs; the text
// after the last bar is kept as it is, and dropped when empty. Leading white space stays.
Fields SplitFields(const std::wstring& line);

}  // namespace script
