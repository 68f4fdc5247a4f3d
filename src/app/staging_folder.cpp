#include "app/staging_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <ctime>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "data/pinned_library.h"
#include "data/resource_ids.h"
#include "system/boot_deletion.h"
#include "system/protected_folder.h"

namespace app {

std::wstring StagingFolderName() {
  return base::Format(L"%08d_%08d_base", static_cast<int>(std::time(nullptr)),
                      static_cast<int>(::GetTickCount()));
}

StagingResult StageBaseLibrary(const std::wstring& parent) {
  StagingResult result;
  const std::wstring folder = base::JoinPath(parent, StagingFolderName());
  // The library is loaded with administrator rights: when elevated, nobody else may put
  // another file in its place. A folder this run did not make is not its to clean up.
  if (!system_info::CreateRunFolder(folder, system_info::RunsAsAdministrator())) return result;
  result.folder = folder;
  result.held = system_info::HoldRunFolder(folder);
  result.pinned = data::WriteAndPinResource(L"FILE", BW_RES_BASE_LIBRARY,
                                            base::JoinPath(result.folder, kBaseLibraryFileName));
  result.written = result.pinned.valid();
  return result;
}

void ScheduleDeletionAtBoot(const std::wstring& path) {
  system_info::BootDeletionBatch later;
  if (base::IsDirectory(path)) {
    WIN32_FIND_DATAW entry;
    base::UniqueFindHandle find(::FindFirstFileW(base::JoinPath(path, L"*").c_str(), &entry));
    if (find) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        later.Add(base::JoinPath(path, name));
      } while (::FindNextFileW(find.get(), &entry));
    }
  }
  later.Add(path);
  later.Commit();
}

}  // namespace app
