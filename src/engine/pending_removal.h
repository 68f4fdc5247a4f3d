// Uninstallations of the maker's other products that wait for Windows to restart.
#pragma once

#include "data/check_result.h"

namespace engine {

// The first RunOnce value such an uninstaller leaves behind, as a conflict result:
// "sdel" (505), "Tovrensafeuninst" (501), "DeleteTovrensd" (502); kind 0 when none.
data::CheckResult FindPendingRemoval();

}  // namespace engine
