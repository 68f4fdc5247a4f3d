// What the install worker asks of the reporting layer, which it does not see: start-up
// sets these once, before any worker runs. An empty hook is skipped.
#pragma once

#include <functional>

namespace engine {

struct InstallReportHooks {
  // Refreshes the product-information snapshot once the product's files and its App
  // Paths entry are in place, so that the report carries the new product's values.
  std::function<void()> refresh_product_info;
  // Reports the outcome `status` and returns when it is sent or given up on.
  std::function<void(int status)> send_install_report;
};

InstallReportHooks& ReportHooks();

}  // namespace engine
