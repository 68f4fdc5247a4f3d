/*
 * Measures text by selecting the font into a shared DC that is created on the first call and then
 * reused.
 */
#include "ui/toolkit/som_text_measure.h"

#include "base/scoped_gdi.h"

namespace toolkit {
namespace {

HDC MeasuringDC() {
  static base::UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
  return dc.get();
}

}  // namespace

SIZE MeasureText(HFONT font, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = MeasuringDC();
  if (!dc) return size;
  base::ScopedSelectObject select(dc, font);
  // An empty string has no extent to measure, so the height comes from the font's metrics and
  // layout still gets a line height.
  if (text.empty()) {
    TEXTMETRICW metrics{};
    if (::GetTextMetricsW(dc, &metrics)) size.cy = metrics.tmHeight;
    return size;
  }
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace toolkit
