// Whether an uninstallation of the product left work for the next boot: then the fresh
// installation, too, wants Windows to restart.
#pragma once

namespace ui {

// True when a RunOnce value under HKLM (32-bit view) has a name containing
// "Tovrensafeuninst" and data containing "removeTovren.bat".
bool PendingUninstallNeedsRestart();

}  // namespace ui
