// Folders an elevated installer keeps for itself: only SYSTEM and the administrators may
// change what is in them, the user who started the installer may only read it.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_handle.h"
#include "base/sddl_security.h"

namespace system_info {

// What the user gets in a protected folder: list, read and traverse, nothing more.
constexpr DWORD kFolderReadExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;

// A self-relative descriptor with a protected DACL (no entry inherited from the parent):
// SYSTEM and the administrators full control, `user_sid` (string form) read and execute,
// each inherited by the folder's files and sub-folders.
class ProtectedFolderSecurity : public base::SddlSecurity {
 public:
  explicit ProtectedFolderSecurity(const std::wstring& user_sid);
};

// Whether the process holds administrator rights (an elevated token on Windows Vista and
// later). Only such a process protects its folders: a limited one could not write into them.
bool RunsAsAdministrator();

// Creates the folder `path` (its missing parents too). With `protect` the folder itself
// must be new and gets ProtectedFolderSecurity for the process user: a folder someone
// prepared under that name before could hold their files and their rights, so it is
// refused; a protected folder is trusted for deletions at the next boot (boot_deletion.h).
// Without `protect` an existing folder is fine. True when the folder is there.
bool CreateRunFolder(const std::wstring& path, bool protect);

// Marks the run folder `path` as in use for as long as the handle lives: the folder is
// held open for listing without delete sharing, so that a later run that removes what
// runs of the past left (RunFolderFree) leaves it alone, and nobody renames it meanwhile.
// Its files can still be created, changed and deleted. Invalid when it cannot be opened.
base::UniqueFileHandle HoldRunFolder(const std::wstring& path);

// True when no process holds the folder `path` (HoldRunFolder) and this process could
// delete it; false also when it cannot be opened at all. The folder is opened itself,
// never what a link there points to.
bool RunFolderFree(const std::wstring& path);

}  // namespace system_info
