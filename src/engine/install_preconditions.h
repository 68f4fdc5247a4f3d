// The start checks of a silent installation: whether it may go ahead into the folder
// the caller chose.
#pragma once

#include <string>

#include "data/check_result.h"
#include "engine/drive_probe.h"

namespace engine {

// What the checks weigh that was found out before they run.
struct PreconditionFacts {
  data::CheckResult conflict;     // the conflict result taken at start-up
  int installed_version = 1;      // CompareInstalledVersion: -1 when a newer one is installed
  bool supported_windows = true;  // IsSupportedWindows
  int worker_status = 0;          // the install worker's status after choosing its work folder
  std::wstring install_dir;
};

// The first refusal, in this order: the conflict's code, 115, 107, 108 (work folder),
// 113 (no folder), 109 (folder cannot be created or written), 112, 111; else 0. The
// write test creates a missing install folder and leaves it, whatever follows.
int CheckInstallPreconditions(const PreconditionFacts& facts,
                              const DriveProbe& probe = SystemDriveProbe());

// The same with the facts of this run: the language object's conflict result and
// install folder, the installed version and this Windows.
int CheckInstallPreconditions(int worker_status);

}  // namespace engine
