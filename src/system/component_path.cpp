/*
 * Builds a component's full path, checking the lengths before joining.
 */
#include "system/component_path.h"

namespace system_info {

std::optional<std::wstring> JoinComponentPath(const std::wstring& folder,
                                              const std::wstring& relative) {
  // Testing relative's size first keeps the unsigned subtraction from wrapping.
  if (folder.empty() || relative.size() > 259 || folder.size() > 259 - relative.size())
    return std::nullopt;
  std::wstring path = folder;
  if (path.back() != L'\\') path += L'\\';
  path += relative;
  return path;
}

}  // namespace system_info
