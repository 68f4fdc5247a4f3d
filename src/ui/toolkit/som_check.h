// CSomCheckBox: a check box with three states (unchecked, checked, mixed) drawn from a
// twelve-frame image, four state frames (normal, hover, pressed, disabled) per check state,
// with an optional caption right of the box. A click changes the state, then tells the host
// with WM_COMMAND (own id, code 0, lParam the box); the host reads the new state.
// CLFCheckBox is the box with the skin's image.
#pragma once

#include <windows.h>

#include <string>

#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_button_base.h"

namespace toolkit {

class CSomCheckBox : public CSomClickable {
 public:
  // First frame of each check state in the image.
  static constexpr int kUncheckedFrames = 0;
  static constexpr int kCheckedFrames = 4;
  static constexpr int kMixedFrames = 8;
  static constexpr int kCaptionGap = 5;

  // `image` is not owned. A radio box only ever becomes checked by a click.
  explicit CSomCheckBox(CSomBitmap* image, bool radio = false);

  // Creation clears the check state; set it afterwards.
  void SetChecked(bool checked);
  // The third state (ignored by radio boxes): shown until the next click, which checks.
  void SetMixed(bool mixed);
  void SetCaption(const std::wstring& caption);
  void SetTextColor(COLORREF colour);

  bool checked() const { return checked_; }
  bool mixed() const { return mixed_; }
  bool radio() const { return radio_; }
  const std::wstring& caption() const { return caption_; }
  int text_height() const { return text_height_; }
  // The image frame for the current check and mouse state.
  int BoxFrame() const;

  void OnCreate() override;
  void Paint(HDC dc, int state, int part) override;
  // Space toggles the box; Enter is the host's.
  bool TakesEnter() const override { return false; }
  // A check box named by its caption or its label.
  void DescribeAccessible(std::vector<AccessibleItem>* items) const override;

 protected:
  void OnClicked() override;

 private:
  // Box plus caption; sizes the control with the auto-size bit.
  void Layout();

  CSomBitmap* image_;
  bool radio_;
  bool checked_ = false;
  bool mixed_ = false;
  int text_height_ = 0;
  COLORREF text_colour_ = 0;
  std::wstring caption_;
};

class CLFCheckBox : public CSomCheckBox {
 public:
  CLFCheckBox();
};

}  // namespace toolkit
