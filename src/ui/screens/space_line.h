// The options panel's line of free and total space of a drive, in the language's words.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Below 1000 MB free, `megabytes_format` with the free megabytes and the total gigabytes;
// otherwise `gigabytes_format` with free and total gigabytes (both formats take two
// floating-point numbers, "%.01f").
std::wstring SpaceLine(const std::wstring& gigabytes_format, const std::wstring& megabytes_format,
                       ULONGLONG free_bytes, ULONGLONG total_bytes);

}  // namespace ui
