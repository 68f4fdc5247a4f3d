// The installer's exit codes that arise in start-up; the silent road also returns the
// install worker's status codes.
#pragma once

namespace app {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitNoLanguageTable = 101,
  kExitNoGdiplus = 102,
  kExitNoStagingFolder = 103,
  kExitAlreadyRunning = 105,
  kExitNotElevated = 106,
  kExitSelfProtectionRefused = 114,
  kExitNoWorker = 333,
};

}  // namespace app
