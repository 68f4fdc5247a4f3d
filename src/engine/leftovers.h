// What earlier runs of this installer left behind, and its removal by a later elevated run.
// A run that is ended by force or loses power leaves its work folder (a hundred MB and
// more); every run leaves its staging folder until the next boot (the base library in it
// stays loaded to the end); and the old files an upgrade moved aside outside the
// program-files folders stay for good, as no deletion at the next boot is allowed there.
//
// The names looked for and the folders looked through are this file's one table: a new
// place where runs keep their folders is one more root in LeftoverRoots.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class LeftoverKind {
  kWorkFolder,      // "Tovren_install_<14 digits>_<tick count>" (WorkFolderName)
  kStagingFolder,   // "<seconds>_<tick count>_base" holding only the base library
  kMovedAsideFile,  // "Tov<1 to 4 hex digits>.tmp" (MakeTempName), anywhere in the tree
};

// The names each kind's maker gives; nothing else is ever taken for a leftover.
bool IsWorkFolderName(const std::wstring& name);
bool IsStagingFolderName(const std::wstring& name);
bool IsMovedAsideFileName(const std::wstring& name);

// The folders runs of this installer use.
struct RunPlaces {
  std::wstring temp_folder;      // this account's temporary folder
  std::wstring common_app_data;  // the staging folder's second choice
  std::wstring install_folder;   // the product's folder
};

struct LeftoverRoot {
  std::wstring folder;
  LeftoverKind kind;
};

// Where each kind is looked for. Folders directly in their root; moved-aside files in the
// whole tree below it. Empty places are left out.
std::vector<LeftoverRoot> LeftoverRoots(const RunPlaces& places);

struct LeftoverOutcome {
  std::vector<std::wstring> removed;
  std::vector<std::wstring> kept;  // in use, a link, not only the installer's, or not removable
};

// Removes what the roots hold of their kind, and logs each entry with what became of it.
// Never `own` (this run's folders), never a folder another run holds as its own
// (system_info::RunFolderFree), never a staging folder with anything but the base library
// in it; links are not followed, neither as the leftover nor inside it. Nothing waits for
// the next boot: a leftover still in use is tried again by the next run.
LeftoverOutcome RemoveLeftovers(const std::vector<LeftoverRoot>& roots,
                                const std::vector<std::wstring>& own);

}  // namespace engine
