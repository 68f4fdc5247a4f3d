#include "system/file_version.h"

#include <cwchar>
#include <vector>

#include "base/strings.h"

namespace system_info {
namespace {

constexpr DWORD kMaxVersionBlock = 8191;

bool ReadVersionBlock(const std::wstring& path, std::vector<unsigned char>* block) {
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0 || size > kMaxVersionBlock) return false;
  block->assign(size, 0);
  return ::GetFileVersionInfoW(path.c_str(), 0, size, block->data()) != FALSE;
}

}  // namespace

bool GetFileVersion(const std::wstring& path, DWORD* ms, DWORD* ls) {
  std::vector<unsigned char> block;
  if (!ReadVersionBlock(path, &block)) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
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

bool GetProductName(const std::wstring& path, wchar_t* buffer, size_t count) {
  if (!buffer || count == 0) return false;
  buffer[0] = L'\0';
  std::vector<unsigned char> block;
  if (!ReadVersionBlock(path, &block)) return false;
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
      length < sizeof(Translation))
    return false;
  std::wstring query = base::Format(L"\\StringFileInfo\\%04x%04x\\ProductName",
                                    translation->language, translation->code_page);
  wchar_t* name = nullptr;
  if (!::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&name), &length) ||
      !name)
    return false;
  wcsncpy(buffer, name, count - 1);
  buffer[count - 1] = L'\0';
  return true;
}

std::wstring EditionFromProductName(const std::wstring& product_name) {
  size_t open = product_name.find(L'(');
  if (open == std::wstring::npos) return L"Professional";
  size_t close = product_name.find(L')', open + 1);
  if (close == std::wstring::npos) return L"Professional";
  return product_name.substr(open + 1, close - open - 1);
}

std::wstring GetProductEdition(const std::wstring& path) {
  wchar_t name[MAX_PATH] = {};
  GetProductName(path, name, MAX_PATH);
  return EditionFromProductName(name);
}

}  // namespace system_info
