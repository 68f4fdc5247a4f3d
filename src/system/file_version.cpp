/*
 * Loads a file's version resource into memory and takes the numeric version or the product name
 * from it. Three wrappers look up the version library's functions, ReadVersionBlock uses two of
 * them to fill a buffer, and the third searches that buffer. The values found are pointers into
 * the buffer, so it has to stay alive until they have been copied.
 */
#include "system/file_version.h"

#include <cwchar>
#include <vector>

#include "base/strings.h"
#include "base/system_library.h"

namespace system_info {
namespace {

// The version library is not one Windows always takes from System32.
constexpr wchar_t kVersionLibrary[] = L"version.dll";

// The lookup runs once, on the first call, and its result is kept. A missing function gives size
// 0, which ReadVersionBlock takes as failure.
DWORD VersionInfoSize(LPCWSTR path, LPDWORD handle) {
  static const auto entry = base::SystemFunction<DWORD(WINAPI*)(LPCWSTR, LPDWORD)>(
      kVersionLibrary, "GetFileVersionInfoSizeW");
  return entry ? entry(path, handle) : 0;
}

BOOL VersionInfo(LPCWSTR path, DWORD handle, DWORD size, LPVOID data) {
  static const auto entry = base::SystemFunction<BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID)>(
      kVersionLibrary, "GetFileVersionInfoW");
  return entry ? entry(path, handle, size, data) : FALSE;
}

BOOL QueryVersionValue(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, PUINT length) {
  static const auto entry = base::SystemFunction<BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT)>(
      kVersionLibrary, "VerQueryValueW");
  return entry ? entry(block, sub_block, buffer, length) : FALSE;
}

constexpr DWORD kMaxVersionBlock = 8191;

bool ReadVersionBlock(const std::wstring& path, std::vector<unsigned char>* block) {
  DWORD handle = 0;
  DWORD size = VersionInfoSize(path.c_str(), &handle);
  if (size == 0 || size > kMaxVersionBlock) return false;
  block->assign(size, 0);
  return VersionInfo(path.c_str(), 0, size, block->data()) != FALSE;
}

}  // namespace

bool GetFileVersion(const std::wstring& path, DWORD* ms, DWORD* ls) {
  std::vector<unsigned char> block;
  if (!ReadVersionBlock(path, &block)) return false;
  // Will point into block, so there is nothing to free. The caller's ms and ls stay untouched on
  // every failure.
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!QueryVersionValue(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
      length < sizeof(VS_FIXEDFILEINFO))
    return false;
  *ms = info->dwFileVersionMS;
  *ls = info->dwFileVersionLS;
  return true;
}

std::wstring FormatFileVersion(const std::wstring& path) {
  DWORD ms = 0, ls = 0;
  if (!GetFileVersion(path, &ms, &ls)) return {};
  return base::Format(L"%d.%d.%d.%d", HIWORD(ms), LOWORD(ms), HIWORD(ls), LOWORD(ls));
}

int CompareVersions(DWORD ms1, DWORD ls1, DWORD ms2, DWORD ls2) {
  if (ms1 != ms2) return ms1 > ms2 ? 1 : -1;
  if (ls1 != ls2) return ls1 > ls2 ? 1 : -1;
  return 0;
}

bool ProductNameFromBlock(const void* block, wchar_t* buffer, size_t count) {
  if (!buffer || count == 0) return false;
  // Emptied before anything can fail, so a caller may use the buffer without looking at the
  // result.
  buffer[0] = L'\0';
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  // The value is an array of language and code page pairs; the length check makes sure that at
  // least the first one is there.
  if (!QueryVersionValue(block, L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation))
    return false;
  // Language 0x0409 with code page 0x04B0 gives the subkey "040904b0".
  std::wstring query = base::Format(L"\\StringFileInfo\\%04x%04x\\ProductName",
                                    translation->language, translation->code_page);
  wchar_t* name = nullptr;
  if (!QueryVersionValue(block, query.c_str(), reinterpret_cast<void**>(&name), &length) || !name)
    return false;
  // The block's own length of the value (in characters) bounds the copy: a value without its
  // terminator ends there, not at the next zero somewhere after it.
  size_t copied = 0;
  while (copied < length && copied + 1 < count && name[copied] != L'\0') {
    buffer[copied] = name[copied];
    ++copied;
  }
  buffer[copied] = L'\0';
  return true;
}

bool GetProductName(const std::wstring& path, wchar_t* buffer, size_t count) {
  if (!buffer || count == 0) return false;
  buffer[0] = L'\0';
  std::vector<unsigned char> block;
  if (!ReadVersionBlock(path, &block)) return false;
  return ProductNameFromBlock(block.data(), buffer, count);
}

// "Suite (Home) 2" gives "Home" and "Suite ()" gives an empty string; a name without a complete
// pair of parentheses gives "Professional".
std::wstring EditionFromProductName(const std::wstring& product_name) {
  size_t open = product_name.find(L'(');
  if (open == std::wstring::npos) return L"Professional";
  size_t close = product_name.find(L')', open + 1);
  if (close == std::wstring::npos) return L"Professional";
  return product_name.substr(open + 1, close - open - 1);
}

std::wstring GetProductEdition(const std::wstring& path) {
  wchar_t name[MAX_PATH] = {};
  // The result can be ignored: after a failure name is empty, and the edition becomes
  // "Professional".
  GetProductName(path, name, MAX_PATH);
  return EditionFromProductName(name);
}

}  // namespace system_info
