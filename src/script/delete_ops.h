// Deleting files and folder trees, with retries and an optional delete at the next start
// of Windows for what is locked now.
#pragma once

#include <string>

#include "base/scoped_handle.h"

namespace script {

// One file or empty folder; read-only, hidden and system attributes are cleared when
// needed. True when the path is gone; with `delay` a survivor is scheduled for reboot
// when it lies in a folder only administrators can change (ScheduleBootDeletion).
bool DeletePath(const std::wstring& path, bool delay);

// The folder with everything in it. Each entry is judged by a handle opened on the entry
// itself (never through a link) and each folder is held open while it is emptied, so that
// it cannot be swapped for a link meanwhile: links and junctions inside the tree, or given
// as the tree, are removed as links and what they point to is never entered. With `delay`
// the survivors are scheduled for reboot as DeletePath would, in the order of the walk, all
// in one write once the walk is done. False only for an empty name or one of 260
// characters or more.
bool DeleteTree(const std::wstring& folder, bool delay);

// Opens the folder `path` names itself, held without delete sharing so that it cannot be
// renamed or swapped for a link while the handle lives. Invalid when it cannot be opened
// or its handle shows no real folder (a link, a junction, a file).
base::UniqueFileHandle HoldRealFolder(const std::wstring& path);

// Deletes the file `path` names itself, through a handle that shows a plain file: never a
// folder, a link or what a link points to. False when it is anything else, read-only or in
// use.
bool DeleteFileAsItIs(const std::wstring& path);

}  // namespace script
