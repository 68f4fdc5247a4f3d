// The keyboard focus indicator every control draws around its focused place: a line in the
// skin's accent colour with a white line inside it, so that it shows on the light window
// backgrounds and on the accent-coloured buttons alike.
#pragma once

#include <windows.h>

namespace toolkit {

// The accent blue (#00AEFF) as a COLORREF.
constexpr COLORREF kFocusColour = 0xFFAE00;
constexpr COLORREF kFocusInnerColour = 0xFFFFFF;

// Draws the indicator just inside `rect` (DC coordinates), `width` pixels per line.
void DrawFocusRing(HDC dc, const RECT& rect, int width = 1);

}  // namespace toolkit
