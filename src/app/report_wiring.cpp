#include "app/report_wiring.h"

#include "engine/install_report_hooks.h"
#include "integrity/trusted_launch.h"
#include "report/install_report.h"
#include "report/product_info.h"
#include "ui/screens/damaged_file_warning.h"

namespace app {

void WireInstallReports() {
  engine::InstallReportHooks& hooks = engine::ReportHooks();
  hooks.refresh_product_info = [] { report::Product().Take(); };
  hooks.send_install_report = &report::SendInstallReport;
  // A product file that fails the trust check is not started: the user hears of it.
  integrity::SetRefusedFileHandler(
      [](const std::wstring& path) { ui::ReportUntrustedFile(path); });
}

}  // namespace app
