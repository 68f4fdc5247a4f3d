/*
 * Runs the start checks one after another, logs each and returns the status code of the first that
 * refuses. Facts gathered beforehand are weighed first, so the install folder is touched only
 * after they have passed. The overload that takes just the worker's status collects the other
 * facts from this run.
 */
#include "engine/install_preconditions.h"

#include <string>

#include "base/run_log.h"
#include "base/status_codes.h"
#include "data/lang_config.h"
#include "engine/drive_checks.h"
#include "engine/installed_version.h"
#include "engine/supported_windows.h"
#include "engine/write_test.h"

namespace engine {

namespace {

// Logs one start check; true when it refused.
bool Refuses(const wchar_t* check, bool refused, int code) {
  base::Log(std::wstring(L"start check ") + check +
            (refused ? L": refused, status " + std::to_wstring(code) : L": passed"));
  return refused;
}

}  // namespace

int CheckInstallPreconditions(const PreconditionFacts& facts, const DriveProbe& probe) {
  if (Refuses(L"conflicting product", facts.conflict.kind != 0, facts.conflict.code))
    return facts.conflict.code;
  if (Refuses(L"installed version", facts.installed_version == -1,
              base::kStatusNewerVersionInstalled))
    return base::kStatusNewerVersionInstalled;
  if (Refuses(L"Windows version", !facts.supported_windows, base::kStatusWindowsNotSupported))
    return base::kStatusWindowsNotSupported;
  if (Refuses(L"work folder", facts.worker_status == base::kStatusFolderNotWritable,
              base::kStatusFolderNotWritable))
    return base::kStatusFolderNotWritable;
  // Must precede the drive checks, which take the first character as the drive letter: an empty
  // path has none and would be classed as a local fixed disk.
  if (Refuses(L"install folder given", facts.install_dir.empty(),
              base::kStatusInstallFolderEmpty))
    return base::kStatusInstallFolderEmpty;
  // Must precede the write test, which would reach out to the machine the path names.
  // ClassifyDrive below cannot catch a share, because a leading slash is no letter and yields
  // kDriveLocalFixed.
  if (Refuses(L"fixed local disk", IsNetworkPath(facts.install_dir), base::kStatusNotFixedLocalDisk))
    return base::kStatusNotFixedLocalDisk;
  if (Refuses(L"install folder writable", !WriteTest(facts.install_dir),
              base::kStatusInstallFolderNotCreatable))
    return base::kStatusInstallFolderNotCreatable;
  // Since this follows the write test, a folder on a CD-ROM that cannot be written is refused with
  // 109, not 112.
  if (Refuses(L"fixed local disk", ClassifyDrive(facts.install_dir[0], probe) != kDriveLocalFixed,
              base::kStatusNotFixedLocalDisk))
    return base::kStatusNotFixedLocalDisk;
  if (Refuses(L"free space", !HasRoomForProduct(facts.install_dir[0], probe),
              base::kStatusNotEnoughSpace))
    return base::kStatusNotEnoughSpace;
  return base::kStatusOk;
}

// Call this after the worker has chosen its work folder: on a silent run that choice may move the
// configured install folder to another drive.
int CheckInstallPreconditions(int worker_status) {
  const data::CLangConfig& config = data::LangConfig();
  PreconditionFacts facts;
  facts.conflict = config.conflict;
  facts.installed_version = CompareInstalledVersion();
  facts.supported_windows = IsSupportedWindows();
  facts.worker_status = worker_status;
  facts.install_dir = config.install_dir;
  return CheckInstallPreconditions(facts);
}

}  // namespace engine
