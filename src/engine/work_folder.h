// Where a run unpacks its payload: a fresh "Tovren_install_<time>_<ticks>" folder under
// the temporary folder, or at a drive's root when the temporary folder cannot hold it.
#pragma once

#include <functional>
#include <string>

#include "base/status_codes.h"

namespace engine {

struct WorkFolder {
  std::wstring path;  // with a trailing backslash; empty when none could be made
  // 0, or why none could be made: what the temporary folder answered.
  int status = base::kStatusOk;
  // The drive whose root holds the folder when the temporary folder could not; 0 otherwise.
  wchar_t drive = 0;
};

// "Tovren_install_<local time as %Y%m%d%H%M%S>_<tick count>": a fresh work folder's name.
std::wstring WorkFolderName();

// Answers whether a folder can take the payload (0) or why not, as CheckFolder does.
using FolderCheck = std::function<int(const std::wstring& path)>;

// Tries `temp_folder` + `name`, then the drive roots: only `only_drive`'s when it is not 0
// (a silent run into a folder the caller gave stays on that folder's drive), else A: to Z:.
WorkFolder ChooseWorkFolder(const std::wstring& temp_folder, const std::wstring& name,
                            wchar_t only_drive, const FolderCheck& check);
// The same under this account's temporary folder, with a fresh name and CheckFolder.
WorkFolder ChooseWorkFolder(wchar_t only_drive = 0);

// The folder a silent run installs into once its work folder is chosen: a new product that
// the caller did not place goes to the drive that could hold the work folder; any other
// folder stays as it is.
std::wstring InstallFolderBesideWorkFolder(const std::wstring& install_dir, bool installed,
                                           bool given_by_caller, const WorkFolder& work);

}  // namespace engine
