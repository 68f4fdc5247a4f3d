// Every status and exit code of the installer, named once. The silent road returns the
// install status as its exit code, so both share one number space; where two meanings
// share a value, each meaning has its own name and the value is given once more with a
// comment (callers and deployment tools rely on the numbers).
#pragma once

namespace base {

// The outcome of an installation: the install worker's status and the start checks'.
enum StatusCode : int {
  kStatusOk = 0,
  kStatusNoWorkFolder = 101,  // same value as kExitNoLanguageTable
  kStatusWindowsNotSupported = 107,
  kStatusFolderNotWritable = 108,
  kStatusInstallFolderNotCreatable = 109,
  kStatusPayloadFileMissing = 110,
  kStatusNotEnoughSpace = 111,  // 300,000,000 bytes or less free
  kStatusNotFixedLocalDisk = 112,
  kStatusInstallFolderEmpty = 113,
  kStatusSelfProtectionRefused = 114,
  kStatusNewerVersionInstalled = 115,
  kStatusArchiveLibrary = 116,
  kStatusExtraction = 117,
  kStatusPayloadArchiveNotWritten = 118,
  kStatusPayloadFileNotPlaced = 119,  // neither deployed nor scheduled for the next boot
  kStatusSilentStartFailed = 120,     // no notice window or no install thread
  // Conflicting products, by kind of conflict.
  kStatusConflictChineseEdition = 501,
  kStatusConflictAntivirus = 502,
  kStatusConflictChineseEditionAndAntivirus = 503,
  kStatusConflictCorvane = 504,
  kStatusConflictInternetSecurity = 505,
  kStatusConflictVazuvod = 506,
  kStatusConflictBrightwall = 507,
  kStatusConflictBrightwallEssential = 507,  // same value as kStatusConflictBrightwall
  kStatusCleanupToolRunning = 1001,
};

// Exit codes that arise in start-up, before any installation; a silent run otherwise
// exits with its StatusCode.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitNoLanguageTable = 101,  // same value as kStatusNoWorkFolder
  kExitNoGdiplus = 102,
  kExitNoStagingFolder = 103,
  kExitHelpWithSilentRun = 104,  // help asked for together with a silent switch: nothing done
  kExitAlreadyRunning = 105,
  kExitNotElevated = 106,
  kExitNoMainWindow = 120,  // same value as kStatusSilentStartFailed: no window, nothing done
  kExitNoWorker = 333,  // the global install worker could not be made
};

}  // namespace base
