// Hands the reporting layer to the install worker, which cannot see it: the snapshot's
// refresh after registration and the install report of the success callback; and hands
// the trusted launches the damaged-file warning for a file they refuse.
#pragma once

namespace app {

// Called once at start-up, before any worker exists.
void WireInstallReports();

}  // namespace app
