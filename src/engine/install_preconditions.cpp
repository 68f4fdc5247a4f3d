#include "engine/install_preconditions.h"

#include "base/status_codes.h"
#include "data/lang_config.h"
#include "engine/drive_checks.h"
#include "engine/installed_version.h"
#include "engine/supported_windows.h"
#include "engine/write_test.h"

namespace engine {

int CheckInstallPreconditions(const PreconditionFacts& facts, const DriveProbe& probe) {
  if (facts.conflict.kind != 0) return facts.conflict.code;
  if (facts.installed_version == -1) return base::kStatusNewerVersionInstalled;
  if (!facts.supported_windows) return base::kStatusWindowsNotSupported;
  if (facts.worker_status == base::kStatusFolderNotWritable) return base::kStatusFolderNotWritable;
  if (facts.install_dir.empty()) return base::kStatusInstallFolderEmpty;
  if (!WriteTest(facts.install_dir)) return base::kStatusInstallFolderNotCreatable;
  if (ClassifyDrive(facts.install_dir[0], probe) != kDriveLocalFixed)
    return base::kStatusNotFixedLocalDisk;
  if (!HasRoomForProduct(facts.install_dir[0], probe)) return base::kStatusNotEnoughSpace;
  return base::kStatusOk;
}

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
