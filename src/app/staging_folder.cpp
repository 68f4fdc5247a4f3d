#include "app/staging_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <ctime>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "data/container.h"
#include "data/resource_ids.h"

namespace app {

std::wstring StagingFolderName() {
  return base::Format(L"%08d_%08d_base", static_cast<int>(std::time(nullptr)),
                      static_cast<int>(::GetTickCount()));
}

StagingResult StageBaseLibrary(const std::wstring& parent) {
  StagingResult result;
  result.folder = base::JoinPath(parent, StagingFolderName());
  ::SHCreateDirectoryExW(nullptr, result.folder.c_str(), nullptr);
  result.written =
      data::WriteResourceToFile(L"FILE", BW_RES_BASE_LIBRARY, base::JoinPath(result.folder, kBaseLibraryFileName));
  return result;
}

void ScheduleDeletionAtBoot(const std::wstring& path) {
  if (base::IsDirectory(path)) {
    WIN32_FIND_DATAW entry;
    base::UniqueFindHandle find(::FindFirstFileW(base::JoinPath(path, L"*").c_str(), &entry));
    if (find) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        ::MoveFileExW(base::JoinPath(path, name).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      } while (::FindNextFileW(find.get(), &entry));
    }
  }
  ::MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace app
