// What the options panel asks of the system: the folder picker, the drive questions, the
// initial folders and the message box. Tests hand in their own, so that the panel can be
// given folders the system's picker cannot return (a network path, a nearly full drive, a
// removable one).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/drive_probe.h"

namespace ui {

struct ConfigDlgServices {
  // The picked file-system folder, or none when the user cancelled. `owner` is the main
  // window, `title` the picker's title text.
  std::function<std::optional<std::wstring>(HWND owner, const std::wstring& title)> pick_folder;
  // Kind, bus and bytes free to the caller of a drive letter (the drive checks' seam).
  engine::DriveProbe drive;
  // Total bytes of a drive letter; none when they cannot be read.
  std::function<std::optional<ULONGLONG>(wchar_t letter)> total_bytes;
  // The folder to start with when the product is not installed.
  std::function<std::wstring()> default_folder;
  // Shows the language table's message `key` with OK only, owned by `owner`; returns when
  // it is closed.
  std::function<void(HWND owner, const std::wstring& key)> show_message;
};

// The system's picker (SHBrowseForFolder), drives and message box; the default folder is
// "Tovren\Brightwall" under the Program Files folder of 32-bit programs.
ConfigDlgServices SystemConfigDlgServices();

}  // namespace ui
