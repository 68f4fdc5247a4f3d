// CDropDownButton: a tooltip button whose background image carries a drop-down arrow at
// its right end; the caption is centred in the part left of the arrow.
#pragma once

#include <windows.h>

#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/tooltip_impl.h"

namespace toolkit {

class CDropDownButton : public CSomWndTipImpl<CSomButton4> {
 public:
  // Width of the arrow at the right end of the background.
  static constexpr int kArrowWidth = 25;

  CDropDownButton() = default;

  void Paint(HDC dc, int state, int part) override;
  // A combo box whose value is the caption.
  void DescribeAccessible(std::vector<AccessibleItem>* items) const override;
};

}  // namespace toolkit
