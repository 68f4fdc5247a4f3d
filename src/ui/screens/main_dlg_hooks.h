// What the main window asks of the layers above or beside it: the start-up wires these
// (the self-protection tool, the restart of Windows, the finishing step, the outcome
// report, the browser). An empty hook means the step is not there: see each one.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ui {

struct MainDlgHooks {
  // An upgrade asks the installed product to lift its self-protection; false when its
  // tool could not be started or refused. Empty: nothing to ask, the upgrade goes on.
  std::function<bool(const std::wstring& install_dir)> release_self_protection;
  // Restarts Windows at once (after the restart question of a pending uninstall).
  std::function<void()> restart_windows;
  // After a successful installation: the restart prompt, or the launch of the product.
  // Empty: the window just closes.
  std::function<void(HWND main_window)> finish_install;
  // Sends the failure report of `code` and returns when it is sent or given up on.
  // Empty: nothing is reported.
  std::function<void(int code)> send_failure_report;
  // Opens a link of the licence and user-experience texts. Empty: the toolkit's link opener
  // (the start-up installs the default-browser launch there).
  std::function<void(const std::wstring& url)> open_link;
};

}  // namespace ui
