#include "base/last_error.h"

#include "base/scoped_handle.h"
#include "base/strings.h"

namespace base {

std::wstring ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  UniqueLocalMemory owner(text);
  if (length == 0 || !text) return {};
  return TrimRightWhite(std::wstring(text, length));
}

std::wstring ErrorNumber(DWORD code) {
  return code > 0xFFFF ? Format(L"0x%08X", static_cast<unsigned>(code)) : std::to_wstring(code);
}

}  // namespace base
