// Deletions at the next boot. They run as SYSTEM before anyone logs on and follow the path
// as it is then: a folder on the way that a user may change could be turned into a link
// by that user and send the deletion anywhere. So a path is only ever scheduled below a
// folder that only administrators can change.
#pragma once

#include <string>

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

// Forgets the folders registered by this run (tests).
void ForgetTrustedFoldersForTest();

}  // namespace system_info
