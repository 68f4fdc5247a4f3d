// Putting an unpacked file into the install folder by moving it. The work folder and the
// install folder are usually on one volume, where a move renames the file instead of
// writing the whole product a second time.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

// Moves the file open as `held` (opened with DELETE access, see HoldUnpackedFile) from
// `source` to `target`, which must not exist yet, creating the target's folders; the
// moved file then takes the security its new folder passes on, never the work folder's.
// False, with the file still at `source`, when it cannot be moved so (the target exists,
// another volume, security that cannot be reset): the caller copies it instead.
bool MoveHeldFileIntoPlace(HANDLE held, const std::wstring& source, const std::wstring& target);

}  // namespace engine
