#include "support/stand_in.h"

#include <windows.h>

#include "base/files.h"

namespace testing_support {

std::wstring StandInPath() {
  return base::JoinPath(base::FolderOf(base::ModulePath()), L"program_helper.exe");
}

std::wstring CopyStandIn(const std::wstring& folder, const std::wstring& exe_name) {
  const std::wstring path = base::JoinPath(folder, exe_name);
  // A copy that is already running cannot be overwritten, but its path is still good for starting
  // another.
  if (!::CopyFileW(StandInPath().c_str(), path.c_str(), FALSE) && !base::PathExists(path))
    return {};
  return path;
}

}  // namespace testing_support
