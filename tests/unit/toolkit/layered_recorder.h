// A recorder for what a layered window hands to the system, for the shadow tests.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/toolkit/transparent_wnd.h"

namespace frame_test {

// One call of the layered window's hand-over to the system, with a copy of the pixels.
struct LayeredUpdateCall {
  HWND window = nullptr;
  POINT position{};
  SIZE size{};
  POINT source{};
  COLORREF key = 0;
  BLENDFUNCTION blend{};
  DWORD flags = 0;
  std::vector<uint32_t> pixels;  // top-down rows, 0xAARRGGBB

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * size.cx + x]; }
};

// Records every hand-over instead of passing it to the system.
inline toolkit::LayeredSurface::LayeredUpdate RecordLayeredUpdates(
    std::vector<LayeredUpdateCall>* calls) {
  return [calls](HWND window, HDC, POINT* position, SIZE* size, HDC source_dc, POINT* source,
                 COLORREF key, BLENDFUNCTION* blend, DWORD flags) -> BOOL {
    LayeredUpdateCall call;
    call.window = window;
    call.position = *position;
    call.size = *size;
    call.source = *source;
    call.key = key;
    call.blend = *blend;
    call.flags = flags;
    DIBSECTION dib{};
    HGDIOBJ bitmap = ::GetCurrentObject(source_dc, OBJ_BITMAP);
    if (::GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits &&
        dib.dsBm.bmBitsPixel == 32) {
      const int w = dib.dsBm.bmWidth, h = dib.dsBm.bmHeight;
      const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
      const bool bottom_up = dib.dsBmih.biHeight > 0;
      call.pixels.resize(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        const uint32_t* row = bits + static_cast<size_t>(bottom_up ? h - 1 - y : y) * w;
        std::copy(row, row + w, call.pixels.begin() + static_cast<size_t>(y) * w);
      }
    }
    calls->push_back(std::move(call));
    return TRUE;
  };
}

}  // namespace frame_test
