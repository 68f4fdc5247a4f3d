/*
 * Draws an icon at one end of the button and the caption in the room that is left. A new caption
 * also becomes the tip text and refits the width, while Paint works out its positions afresh from
 * the current size and side.
 */
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_button_icon.h"

#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_text_measure.h"

namespace toolkit {
namespace {

constexpr int kIconMargin = 5;    // icon from the button's end
constexpr int kCaptionGap = 4;    // caption end to an icon on the right
constexpr int kCaptionInset = 2;  // caption from the other edges

}  // namespace

void CIconButton::SetCaption(const std::wstring& caption) {
  CSomWndTipImpl<CSomButton4>::SetCaption(caption);
  set_tip_text(caption);
  FitWidth();
}

void CIconButton::FitWidth() {
  if (!icon() || caption().empty()) return;
  // Unscaled, an icon at the left takes 10 up to the caption and 2 after it, so 3 of the 15 are
  // spare; at the right 5, 4 and 2 are taken and 4 are spare.
  Resize(icon()->FrameWidth() + MeasureText(Skin().Font(0), caption()).cx + Scaled(15), height());
}

void CIconButton::Paint(HDC dc, int /*state*/, int /*part*/) {
  DrawBackground(dc);
  const int inset = Scaled(kCaptionInset);
  RECT text{inset, inset, width() - inset, height() - inset};
  UINT align = DT_LEFT;
  if (CSomBitmap* image = icon()) {
    const int icon_width = image->FrameWidth();
    const int icon_x = icon_left_ ? Scaled(kIconMargin) : width() - icon_width - Scaled(kIconMargin);
    // The icon uses the background's frame index, so both show the same button state.
    image->DrawAt(dc, icon_x, (height() - image->FrameHeight()) / 2, BackgroundFrame());
    if (icon_left_) {
      text.left = icon_width + Scaled(10);
    } else {
      text.right = icon_x - Scaled(kCaptionGap);
      align = DT_RIGHT;
    }
  }
  DrawCaption(dc, Skin().Font(bold() ? 5 : 0), text,
              align | DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
}

}  // namespace toolkit
