// The product's watchdog, which brings the active defense up when the service manager
// did not.
#pragma once

namespace engine {

// Starts "safemon\NvWatchdog.exe /install" from the folder registered under the
// product's App Paths entry, without waiting, when the file exists and is trusted.
// False when it was not started.
bool StartWatchdog();

}  // namespace engine
