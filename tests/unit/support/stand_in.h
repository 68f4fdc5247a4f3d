// The stand-in program that suites copy under the product's names (program_helper/).
#pragma once

#include <string>

namespace testing_support {

// program_helper.exe, built beside the test programs.
std::wstring StandInPath();
// A copy of it named `exe_name` in `folder`; the copy's path (empty when it failed).
std::wstring CopyStandIn(const std::wstring& folder, const std::wstring& exe_name);

}  // namespace testing_support
