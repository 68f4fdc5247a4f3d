// The two requests the installer sends to a running tray before it replaces the
// product's files. Each connects first; with no tray running both do nothing.
// Results: 1 sent, 0 no open connection, -4 the call failed.
#pragma once

#include <string>

namespace trayipc {

// The exit command of the product's monitor windows (its bytes read "TIXE").
constexpr unsigned kMonitorExitTag = 0x94043532;
constexpr wchar_t kMonitorWindowClass[] = L"VantorSafeMonClass";

// Asks the tray to close the product's windows in every session.
int AskTrayToCloseWindows();
// Asks the tray to stop the product's service.
int StopTrayService();

// A window class as the tray expects it in strClass: UTF-16LE code units with the
// terminating zero, not UTF-8.
std::string WindowClassOnWire(const std::wstring& class_name);

}  // namespace trayipc
