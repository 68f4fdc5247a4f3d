// Window classes whose procedure hands every message to the window's C++ object
// (window_base.h).
#pragma once

#include <windows.h>

namespace toolkit {

struct WindowClassDesc {
  const wchar_t* name = nullptr;
  UINT style = 0;
  // Null: the system's window colour (COLOR_WINDOW + 1).
  HBRUSH background = nullptr;
  // Null: the arrow.
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  // Null: the program's own module.
  HINSTANCE instance = nullptr;
};

// Registers the class with WindowBase's procedure. A class of that name that the module
// already registered counts as success, so every window may ask for its class.
bool RegisterWindowClass(const WindowClassDesc& desc);

// The frame classes of the skinned windows: no class styles, the window colour as
// background and the arrow cursor.
bool RegisterFrameClass(const wchar_t* name, HINSTANCE instance = nullptr);

}  // namespace toolkit
