/*
 * Rewrites a path in one left-to-right pass over its lower-cased copy, so the inserted folder text
 * is never searched again.
 */
#include "script/product_path.h"

namespace script {

std::wstring ExpandProductPath(const std::wstring& path, const std::wstring& install_dir) {
  std::wstring lower = path;
  for (auto& c : lower) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  const std::wstring macro = L"%productpath%";
  std::wstring out;
  size_t start = 0;
  for (;;) {
    // "%ProductPath%\Bin" with "D:\App" becomes "D:\App\bin".
    size_t found = lower.find(macro, start);
    if (found == std::wstring::npos) break;
    out += lower.substr(start, found - start);
    out += install_dir;
    start = found + macro.size();
  }
  out += lower.substr(start);
  return out;
}

}  // namespace script
