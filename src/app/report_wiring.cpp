#include "app/report_wiring.h"

#include "engine/install_report_hooks.h"
#include "report/install_report.h"
#include "report/product_info.h"

namespace app {

void WireInstallReports() {
  engine::InstallReportHooks& hooks = engine::ReportHooks();
  hooks.refresh_product_info = [] { report::Product().Take(); };
  hooks.send_install_report = &report::SendInstallReport;
}

}  // namespace app
