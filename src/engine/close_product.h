// Asking the running product to go before its files are replaced.
#pragma once

namespace engine {

// Asks the tray to close the product's windows, ends the patch tool, closes the windows
// of the product's programs, removes the monitor's notification-area icon and ends the
// main and tray programs. Waits 1 s after the close requests and 2 s more when a program
// had to be ended. Every failure is skipped.
void CloseRunningProduct();

}  // namespace engine
