// Stopping one of the product's services on behalf of a caller of stopService.
#pragma once

namespace tray {

enum class StopOutcome { kAbsent, kNotRunning, kStopRequested, kFailed };

StopOutcome StopService(const wchar_t* name);
const char* StopOutcomeName(StopOutcome outcome);

}  // namespace tray
