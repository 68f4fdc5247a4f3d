// Where the installed product lives, as its App Paths entry records it.
#pragma once

#include <string>

namespace data {

// The App Paths key of the product's main program (HKLM, 32-bit view).
extern const wchar_t kMainAppPathsKey[];

// The `Path` value of that key as stored; empty when it is missing or not a string.
std::wstring InstalledProductFolder();

}  // namespace data
