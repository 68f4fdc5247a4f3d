// The system's list of file operations carried out at the next boot, and the removal of
// stale entries an earlier update left for the install folder.
#pragma once

#include <string>
#include <vector>

namespace engine {

// One boot-time operation: `target` empty means that `source` is deleted.
struct PendingRename {
  std::wstring source;
  std::wstring target;
};

// The pairs of a REG_MULTI_SZ "PendingFileRenameOperations" image of `count` characters.
// A pair with an empty source ends the list.
std::vector<PendingRename> ParsePendingRenames(const wchar_t* data, size_t count);
// The value image of `pairs`: source, zero, target, zero for each pair, and a final zero.
std::vector<wchar_t> SerializePendingRenames(const std::vector<PendingRename>& pairs);

// Splits `pairs` into those kept and the sources of the stale ones: staged ".tmp" and
// ".cab" files inside `install_dir`.
void SplitStaleRenames(const std::vector<PendingRename>& pairs, const std::wstring& install_dir,
                       std::vector<PendingRename>* kept, std::vector<std::wstring>* stale);

// Drops the stale operations for `install_dir` from the system's list, deletes the folder
// "update" in it and the stale staged files (at the next boot when they are busy). False
// only for an empty folder.
bool ClearPendingRenames(const std::wstring& install_dir);

}  // namespace engine
