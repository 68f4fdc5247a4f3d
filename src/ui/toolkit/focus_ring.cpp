#include "ui/toolkit/focus_ring.h"

#include "base/scoped_gdi.h"

namespace toolkit {
namespace {

// A frame `width` pixels thick just inside `rect`.
void Frame(HDC dc, const RECT& rect, int width, COLORREF colour) {
  if (rect.right - rect.left <= 2 * width || rect.bottom - rect.top <= 2 * width) return;
  base::UniqueBrush brush(::CreateSolidBrush(colour));
  if (!brush) return;
  const RECT sides[] = {
      {rect.left, rect.top, rect.right, rect.top + width},
      {rect.left, rect.bottom - width, rect.right, rect.bottom},
      {rect.left, rect.top + width, rect.left + width, rect.bottom - width},
      {rect.right - width, rect.top + width, rect.right, rect.bottom - width},
  };
  for (const RECT& side : sides) ::FillRect(dc, &side, brush.get());
}

}  // namespace

void DrawFocusRing(HDC dc, const RECT& rect, int width) {
  if (width < 1) width = 1;
  Frame(dc, rect, width, kFocusColour);
  const RECT inner{rect.left + width, rect.top + width, rect.right - width, rect.bottom - width};
  Frame(dc, inner, width, kFocusInnerColour);
}

}  // namespace toolkit
