/*
 * Extracts the 12-character channel from a file name that ends in a fixed 19-character pattern,
 * and gives nullopt for any other name, including one that is nothing but the pattern.
 */
#include "app/channel_from_name.h"

#include <cwctype>

#include "base/strings.h"

namespace app {

std::optional<std::wstring> ChannelFromFileName(const std::wstring& file_name) {
  constexpr size_t kTailLength = 19;
  if (file_name.size() <= kTailLength) return std::nullopt;
  const std::wstring tail = file_name.substr(file_name.size() - kTailLength);
  // ._XX.NNNN.NNNN_.exe
  if (tail.compare(0, 2, L"._") != 0) return std::nullopt;
  if (!std::iswalpha(tail[2]) || !std::iswalpha(tail[3]) || tail[4] != L'.') return std::nullopt;
  for (size_t i : {5, 6, 7, 8, 10, 11, 12, 13}) {
    if (!std::iswdigit(tail[i])) return std::nullopt;
  }
  if (tail[9] != L'.' || !base::EqualsNoCase(tail.substr(14), L"_.exe")) return std::nullopt;
  // For setup._ab.1234.5678_.exe this gives ab.1234.5678, without the leading ._ and the closing
  // _.exe.
  return tail.substr(2, 12);
}

}  // namespace app
