// Centring of top-level windows over their owner or their monitor's work area.
#pragma once

#include <windows.h>

namespace toolkit {

// Centres `window` over `center_over` (null: its owner) when that window is visible and not
// minimised, otherwise over the work area of the monitor nearest `window`; the result is
// moved back inside that monitor's work area. Size and z-order stay, nothing is activated.
bool CenterWindow(HWND window, HWND center_over = nullptr);

// The position CenterWindow gives a window of `size` centred on `target` within `work_area`.
POINT CentredPosition(SIZE size, const RECT& target, const RECT& work_area);

}  // namespace toolkit
