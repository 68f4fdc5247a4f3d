#include "ui/toolkit/dpi_scale.h"

#include "base/system_features.h"

namespace toolkit {
namespace {

int g_scale = 0;  // 0: not decided yet

}  // namespace

int ScaleForDpi(int dpi) {
  int scale = kArtworkScales[0];
  for (int candidate : kArtworkScales) {
    if (dpi * 100 >= candidate * 96) scale = candidate;
  }
  return scale;
}

int SystemDpi() {
  // Windows 10 1607 and later; earlier systems give it through the screen's DC.
  using GetDpiForSystemFn = UINT(WINAPI*)();
  if (auto get = base::FindSystemFunction<GetDpiForSystemFn>(L"user32.dll", "GetDpiForSystem")) {
    if (const UINT dpi = get()) return static_cast<int>(dpi);
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

int UiScale() {
  if (g_scale == 0) g_scale = ScaleForDpi(SystemDpi());
  return g_scale;
}

void SetUiScale(int percent) { g_scale = percent; }

const wchar_t* PngResourceType(int percent) {
  switch (percent) {
    case 100:
      return L"PNG";
    case 125:
      return L"PNG125";
    case 150:
      return L"PNG150";
    case 200:
      return L"PNG200";
    default:
      return nullptr;
  }
}

}  // namespace toolkit
