#include "app/report_wiring.h"

#include "base/run_log.h"
#include "engine/install_report_hooks.h"
#include "engine/run_flags.h"
#include "integrity/trusted_launch.h"
#include "report/install_report.h"
#include "report/product_info.h"
#include "ui/screens/damaged_file_warning.h"

namespace app {

void WireInstallReports() {
  engine::InstallReportHooks& hooks = engine::ReportHooks();
  hooks.refresh_product_info = [] { report::Product().Take(); };
  hooks.send_install_report = &report::SendInstallReport;
  // A product file that fails the trust check is not started: the user hears of it. A
  // silent run has nobody to answer the warning, and a box would hold it for ever: the
  // report goes alone, as after "No".
  integrity::SetRefusedFileHandler([](const std::wstring& path) {
    base::Log(L"file refused by the trust check, not started: " + path);
    if (!engine::Flags().silent) return ui::ReportUntrustedFile(path);
    base::Log(L"damaged-file warning not shown: a silent run");
    report::SendDamagedFileReport(path, false);
  });
}

}  // namespace app
