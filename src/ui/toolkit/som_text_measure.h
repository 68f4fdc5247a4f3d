// Text measuring for the controls' layout, on one memory DC compatible with the screen that
// lives until the process ends (UI thread only).
#pragma once

#include <windows.h>

#include <string>

namespace toolkit {

// The extent of `text` drawn on one line in `font` (null: the DC's default font). An empty
// text has width 0 and the font's height.
SIZE MeasureText(HFONT font, const std::wstring& text);

}  // namespace toolkit
