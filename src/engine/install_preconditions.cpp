#include "engine/install_preconditions.h"

#include "data/lang_config.h"
#include "engine/drive_checks.h"
#include "engine/installed_version.h"
#include "engine/supported_windows.h"
#include "engine/write_test.h"

namespace engine {

int CheckInstallPreconditions(const PreconditionFacts& facts, const DriveProbe& probe) {
  if (facts.conflict.kind != 0) return facts.conflict.code;
  if (facts.installed_version == -1) return 115;
  if (!facts.supported_windows) return 107;
  if (facts.worker_status == 108) return 108;
  if (facts.install_dir.empty()) return 113;
  if (!WriteTest(facts.install_dir)) return 109;
  if (ClassifyDrive(facts.install_dir[0], probe) != kDriveLocalFixed) return 112;
  if (!HasRoomForProduct(facts.install_dir[0], probe)) return 111;
  return 0;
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
