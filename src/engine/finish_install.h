// What follows a successful installation: the restart prompt when a file waits for the
// next boot, or the start of the product's main program.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/registry.h"

namespace engine {

// Starts the product's program for the user: after the trust check, at medium
// integrity, never with the installer's administrator token.
bool StartMainProgramForUser(const std::wstring& program, const std::wstring& parameters);

// How each road finishes. The silent road gives no prompt and no window; the main
// window passes itself and its restart prompt.
struct FinishRoad {
  // The main window, hidden at the end when it still exists; null on the silent road.
  HWND window = nullptr;
  // Shows the restart prompt; true when the user chose to restart now. Never called on
  // the silent road (or when null).
  std::function<bool()> restart_now;
  // Starts the main program; called with its full path and its parameters.
  std::function<bool(const std::wstring& program, const std::wstring& parameters)>
      start_main_program = &StartMainProgramForUser;
};

// The main program of the product in `install_dir`.
std::wstring MainProgramPath(const std::wstring& install_dir);

// After the sequence succeeded: when a restart is owed and the run is not silent, asks;
// "now" sets RunFlags.restart_at_exit and ends here. Otherwise, with RunFlags.show and
// unless the main program itself waits for the next boot, starts it with "/install".
void FinishInstall(const std::wstring& install_dir, const FinishRoad& road);

// True when an uninstallation left its continuation (a RunOnce value named
// "Tovrensafeuninst…" that runs "removeTovren.bat"), which owes a restart.
bool PendingUninstallNeedsRestart();
// The same test on another key opened for reading (false when it is not open).
bool PendingUninstallNeedsRestart(const base::RegKey& run_once);

// Enables the shutdown privilege and asks Windows to restart (reason: installation).
// False when the privilege cannot be had or Windows refuses.
bool RestartWindows();

}  // namespace engine
