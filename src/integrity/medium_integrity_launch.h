// Starting a process at medium integrity, so that a program the elevated installer opens
// for the user (the product, a browser) does not run at the installer's high level.
#pragma once

#include <windows.h>

#include <functional>

#include "base/scoped_handle.h"

namespace integrity {

// The mandatory label the launch puts on its token: the medium level ("S-1-16-8192") as an
// integrity group.
class MediumIntegrityLabel {
 public:
  MediumIntegrityLabel();
  MediumIntegrityLabel(const MediumIntegrityLabel&) = delete;
  MediumIntegrityLabel& operator=(const MediumIntegrityLabel&) = delete;
  // False when the level's SID could not be made.
  bool valid() const { return sid_.valid(); }
  const TOKEN_MANDATORY_LABEL* get() const { return &label_; }
  // What SetTokenInformation is told: the structure and the SID it points to.
  DWORD size() const;

 private:
  base::UniqueLocalMemory sid_;
  TOKEN_MANDATORY_LABEL label_{};
};

// The longest command line the launch takes (characters, without the terminator).
constexpr size_t kMaxMediumIntegrityCommandLine = 519;

// Starts `command_line` (no application name; at most 519 characters) with a copy of this
// process's token labelled medium integrity. Nothing waits for the process. True when it
// was created; false for a null or too long command line or any failed step.
bool LaunchAtMediumIntegrity(const wchar_t* command_line);

// Creates the process from the prepared primary token and writable command line; true when
// it was created. The launch owns the token and closes it afterwards.
using TokenProcessStarter = std::function<bool(HANDLE token, wchar_t* command_line)>;

// The same launch with another last step (tests read the token back here).
bool LaunchAtMediumIntegrity(const wchar_t* command_line, const TokenProcessStarter& start);

}  // namespace integrity
