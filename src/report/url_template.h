// Filling the link file's address templates. The templates come from a file, so they are
// never handed to printf: each "%s" or "%d" takes the next value as text, "%%" is a
// percent sign, and any other percent sign (an escaped character of the address) stays.
#pragma once

#include <initializer_list>
#include <string>

namespace report {

// A placeholder without a value left becomes empty; values left over are dropped.
std::wstring FillTemplate(const std::wstring& pattern,
                          std::initializer_list<std::wstring> values);

}  // namespace report
