// The scale the installer's windows are drawn at. The skin's artwork is drawn by the build
// at 100, 125, 150 and 200 percent; the windows take the largest of those scales that the
// screen's DPI reaches (96 DPI: 100 %, 120: 125 %, 144: 150 %, 192 and more: 200 %), and
// every length of their layouts, fonts and images follows it. At 96 DPI nothing changes.
// The scale is the system's, read once before the first window; it belongs to the UI thread.
#pragma once

#include <windows.h>

namespace toolkit {

inline constexpr int kArtworkScales[] = {100, 125, 150, 200};

// The artwork scale for `dpi` (percent).
int ScaleForDpi(int dpi);
// The system's DPI: GetDpiForSystem where Windows has it, else the screen's LOGPIXELSX.
int SystemDpi();

// The scale of this process's windows (percent), ScaleForDpi(SystemDpi()) unless set.
int UiScale();
// Sets it (tests, or a program that knows better); 0 goes back to the system's.
void SetUiScale(int percent);

// `length` at `percent`, rounded half away from zero.
constexpr int ScaleBy(int length, int percent) {
  return length >= 0 ? (length * percent + 50) / 100 : -((-length * percent + 50) / 100);
}
// `length` (pixels at 96 DPI) at the windows' scale.
inline int Scaled(int length) { return ScaleBy(length, UiScale()); }

// The resource type of the skin's PNG images drawn at `percent`: "PNG" at 100 %, "PNG125"
// and so on; null for a scale the build does not draw.
const wchar_t* PngResourceType(int percent);

}  // namespace toolkit
