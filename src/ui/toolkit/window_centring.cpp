/*
 * Works out where a top-level window should stand and moves it there. CenterWindow picks the
 * window to centre over and the monitor, and CentredPosition applies the same one-dimensional rule
 * to each axis.
 */
#include "ui/toolkit/window_centring.h"

namespace toolkit {
namespace {

// `start` of a span of `length` centred on [low, high) and then kept inside [min, max).
int Centre(int length, int low, int high, int min, int max) {
  // A length of 400 on 0 to 1920 starts at 960 - 200 = 760. The lower bound is applied last, so a
  // span too long for the area, say 2000, goes from -40 to -80 and ends at 0, keeping the left or
  // top edge visible.
  int start = (low + high) / 2 - length / 2;
  if (start + length > max) start = max - length;
  if (start < min) start = min;
  return start;
}

bool UsableTarget(HWND window) {
  if (!window) return false;
  LONG style = ::GetWindowLongW(window, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_MINIMIZE);
}

}  // namespace

POINT CentredPosition(SIZE size, const RECT& target, const RECT& work_area) {
  return POINT{Centre(size.cx, target.left, target.right, work_area.left, work_area.right),
               Centre(size.cy, target.top, target.bottom, work_area.top, work_area.bottom)};
}

bool CenterWindow(HWND window, HWND center_over) {
  if (!window) return false;
  if (!center_over) center_over = ::GetWindow(window, GW_OWNER);
  // A hidden or minimised window has no useful place on the screen, so the work area serves as the
  // target instead.
  if (!UsableTarget(center_over)) center_over = nullptr;

  HMONITOR monitor =
      ::MonitorFromWindow(center_over ? center_over : window, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetMonitorInfoW(monitor, &info)) return false;

  RECT target = info.rcWork;
  if (center_over) ::GetWindowRect(center_over, &target);
  RECT own{};
  ::GetWindowRect(window, &own);
  POINT pos = CentredPosition(SIZE{own.right - own.left, own.bottom - own.top}, target,
                              info.rcWork);
  return ::SetWindowPos(window, nullptr, pos.x, pos.y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

}  // namespace toolkit
