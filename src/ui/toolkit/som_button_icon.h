// CIconButton: a tooltip button whose icon sits at one end and shows the button's state
// (a four-frame icon), with the caption beside it. Setting the caption also makes it the
// tooltip text and fits the width to icon and caption.
#pragma once

#include <windows.h>

#include <string>

#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/tooltip_impl.h"

namespace toolkit {

class CIconButton : public CSomWndTipImpl<CSomButton4> {
 public:
  CIconButton() = default;

  // Icon at the left (default) or at the right end.
  void set_icon_left(bool icon_left) { icon_left_ = icon_left; }
  bool icon_left() const { return icon_left_; }

  void SetCaption(const std::wstring& caption) override;
  // Width = icon + caption + 15 when both exist; the height stays.
  virtual void FitWidth();

  void Paint(HDC dc, int state, int part) override;

 private:
  bool icon_left_ = true;
};

}  // namespace toolkit
