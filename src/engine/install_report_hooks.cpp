/*
 * Returns one shared hook table, created on first use and never destroyed.
 */
#include "engine/install_report_hooks.h"

namespace engine {

InstallReportHooks& ReportHooks() {
  static InstallReportHooks* hooks = new InstallReportHooks();
  return *hooks;
}

}  // namespace engine
