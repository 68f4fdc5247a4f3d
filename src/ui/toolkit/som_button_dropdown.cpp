/*
 * Draws the caption in the part of the background left of its arrow, and presents the button to
 * accessibility clients by amending the item that the base class has just appended.
 */
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_button_dropdown.h"

#include "ui/toolkit/skin.h"

namespace toolkit {

void CDropDownButton::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  CSomWndTipImpl<CSomButton4>::DescribeAccessible(items);
  AccessibleItem& item = items->back();
  item.role = ROLE_SYSTEM_COMBOBOX;
  item.value = caption();
  item.default_action = kOpenAction;
}

void CDropDownButton::Paint(HDC dc, int /*state*/, int /*part*/) {
  DrawBackground(dc);
  // The caption is centred on the background's frame height, so without a background it is not
  // drawn either.
  if (!background()) return;
  DrawCaption(dc, Skin().Font(0),
              RECT{0, 0, width() - Scaled(kArrowWidth), background()->FrameHeight()},
              DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

}  // namespace toolkit
