// Reading the version resource of an executable file.
#pragma once

#include <windows.h>

#include <string>

namespace system_info {

// The fixed file version; false when the file has none or its block exceeds 8191 bytes.
bool GetFileVersion(const std::wstring& path, DWORD* ms, DWORD* ls);
// "a.b.c.d", most significant part first; empty when the version cannot be read.
std::wstring FormatFileVersion(const std::wstring& path);
// 1, 0 or -1 as (ms1, ls1) is above, equal to or below (ms2, ls2).
int CompareVersions(DWORD ms1, DWORD ls1, DWORD ms2, DWORD ls2);
// "ProductName" of the first translation listed; false when there is none.
bool GetProductName(const std::wstring& path, wchar_t* buffer, size_t count);
// The same from a version block already read; the copy stops at the value's length as the
// block gives it, at its terminator or when `count` - 1 characters are copied.
bool ProductNameFromBlock(const void* block, wchar_t* buffer, size_t count);
// The parenthesised word of the product name, else "Professional".
std::wstring GetProductEdition(const std::wstring& path);
// The edition rule applied to a product name.
std::wstring EditionFromProductName(const std::wstring& product_name);

}  // namespace system_info
