// Stopping the product's old service and its active-defense program before the
// active-defense service is registered again.
#pragma once

namespace engine {

// Stops and deletes the "NvService" service and ends NvService.exe. On an upgrade
// (`product_installed`) asks the tray to stop the product's service and, when the tray
// took the request, gives NvActiveDefense.exe up to 6 s to go; then ends it and waits up
// to 5 s for it to disappear. Each wait is over once the program has gone. Blocks for at
// most about 45 s; every failure is skipped.
void StopOldServices(bool product_installed);

// The same with the language object's record of an installed product.
void StopOldServices();

}  // namespace engine
