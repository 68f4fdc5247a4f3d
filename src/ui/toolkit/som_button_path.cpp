/*
 * Draws the background, an optional icon and then the caption, which stops short of the folder
 * picture; the same caption text feeds the tooltip and the accessible value.
 */
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_button_path.h"

#include "ui/toolkit/skin.h"

namespace toolkit {

void CPathButton::SetCaption(const std::wstring& caption) {
  CSomWndTipImpl<CSomButton4>::SetCaption(caption);
  set_tip_text(caption);
}

void CPathButton::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  CSomWndTipImpl<CSomButton4>::DescribeAccessible(items);
  // Amends the item the base call has just appended, so that call has to come first.
  items->back().value = caption();
}

void CPathButton::Paint(HDC dc, int /*state*/, int /*part*/) {
  DrawBackground(dc);
  if (CSomBitmap* image = icon()) {
    image->DrawAt(dc, content_x(), (height() - image->FrameHeight()) / 2, icon_frame());
  }
  if (!background()) return;
  // Unscaled, a button 300 wide gives the caption x 2 to 266; a longer path is shortened within
  // that.
  DrawCaption(dc, Skin().Font(bold() ? 5 : 0),
              RECT{Scaled(2), Scaled(2), width() - Scaled(kFolderIconWidth),
                   background()->FrameHeight() - Scaled(2)},
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS);
}

}  // namespace toolkit
