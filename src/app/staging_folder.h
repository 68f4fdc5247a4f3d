// The private folder under the temporary folder that holds the unpacked base library.
#pragma once

#include <string>

#include "base/scoped_handle.h"

namespace app {

// The base library's file name in the staging folder.
constexpr wchar_t kBaseLibraryFileName[] = L"Tovrenbase.dll";

// "%08d_%08d_base" from the time in seconds since 1970 and the millisecond tick count.
std::wstring StagingFolderName();

// Creates `parent`\<name> with its missing parents (protected when elevated, and then
// never a folder that was there before), writes the base library into it and pins it. Returns the
// folder (or empty when it could not be created) and whether the write worked.
// `pinned` holds the written library against changes once its bytes were checked against
// the resource; keep it until the library is loaded. `held` marks the folder as in use
// (system_info::HoldRunFolder); keep it for as long as the run lives.
struct StagingResult {
  std::wstring folder;
  bool written = false;
  base::UniqueFileHandle pinned;
  base::UniqueFileHandle held;
};
StagingResult StageBaseLibrary(const std::wstring& parent);

// Registers every entry directly inside `path` and then `path` itself (or `path` alone
// when it is not a folder) for deletion at the next boot. Nothing is deleted now. Only a
// folder this run created protected is scheduled so (ScheduleBootDeletion).
void ScheduleDeletionAtBoot(const std::wstring& path);

}  // namespace app
