// The private folder under the temporary folder that holds the unpacked base library.
#pragma once

#include <string>

namespace app {

// The base library's file name in the staging folder.
constexpr wchar_t kBaseLibraryFileName[] = L"Tovrenbase.dll";

// "%08d_%08d_base" from the time in seconds since 1970 and the millisecond tick count.
std::wstring StagingFolderName();

// Creates `parent`\<name> with its missing parents and writes the base library into it.
// Returns the folder (or empty when it could not be created) and whether the write worked.
struct StagingResult {
  std::wstring folder;
  bool written = false;
};
StagingResult StageBaseLibrary(const std::wstring& parent);

// Registers every entry directly inside `path` and then `path` itself (or `path` alone
// when it is not a folder) for deletion at the next boot. Nothing is deleted now.
void ScheduleDeletionAtBoot(const std::wstring& path);

}  // namespace app
