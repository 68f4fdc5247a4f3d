// The tray's monitor window: the window of class "VantorSafeMonClass" that owns the
// notification-area icon and leaves when it is sent the monitor exit command.
#pragma once

#include <windows.h>

namespace tray {

class CallRecord;

constexpr UINT kTrayIconId = 5769;

// Creates the hidden window and adds its icon. Null when the window cannot be made.
HWND CreateMonitorWindow(HINSTANCE instance, CallRecord* record);

}  // namespace tray
