// Deletions at the next boot. They run as SYSTEM before anyone logs on and follow the path
// as it is then: a folder on the way that a user may change could be turned into a link
// by that user and send the deletion anywhere. So a path is only ever scheduled below a
// folder that only administrators can change.
#pragma once

#include <string>
#include <vector>

namespace system_info {

// Folders below which deletions may be scheduled: the program-files folders, and the
// folders this run created protected (CreateRunFolder registers them, and the folder
// itself may then be scheduled too). Every other folder (the user's temporary folder, a
// caller-given folder on another drive, a drive's root) may be changed by users.
void TrustFolderForBootDeletion(const std::wstring& folder);

// Whether `path` lies below (or, for a registered protected folder, is) a trusted folder.
// Paths with "." or ".." components, or of 260 characters or more, never are.
bool MayDeleteAtBoot(const std::wstring& path);

// MoveFileExW(path, none, MOVEFILE_DELAY_UNTIL_REBOOT) when MayDeleteAtBoot; false when
// refused or when the system refused.
bool ScheduleBootDeletion(const std::wstring& path);

// Deletions at the next boot gathered while a tree is walked and added to the system's
// list in one write, in the order they were added. The list is one registry value that
// every single scheduling reads and writes whole, so scheduling a tree entry by entry
// costs the square of its size. An entry is checked (MayDeleteAtBoot) when it is added;
// what is still gathered is written when the batch ends.
class BootDeletionBatch {
 public:
  BootDeletionBatch() = default;
  ~BootDeletionBatch() { Commit(); }
  BootDeletionBatch(const BootDeletionBatch&) = delete;
  BootDeletionBatch& operator=(const BootDeletionBatch&) = delete;

  // False when the path may not be deleted at boot (nothing is gathered then).
  bool Add(const std::wstring& path);
  // Writes what was gathered; true when nothing was or the system took all of it.
  bool Commit();

 private:
  std::vector<std::wstring> system_folders_;
  bool system_folders_read_ = false;
  std::vector<std::wstring> entries_;  // as the system's list holds them
};

// How many times this process wrote the system's list of deletions at the next boot
// (tests).
int BootDeletionListWritesForTest();

// Forgets the folders registered by this run (tests).
void ForgetTrustedFoldersForTest();

}  // namespace system_info
