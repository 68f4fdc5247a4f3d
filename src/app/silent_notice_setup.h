// What the silent road's notice window needs to know about this run.
#pragma once

#include "ui/screens/silent_notice.h"

namespace app {

// An upgrade when the product is installed (the silent road asks nothing else); the
// installed version read from the version module in the product's App Paths folder; the
// Windows generation.
ui::SilentNoticeSetup SilentNoticeSetupForRun();

}  // namespace app
