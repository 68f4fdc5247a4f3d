// CSomButton3: an image button. Its four-frame image (normal, hover, pressed, disabled)
// shows the state. A click tells the host with WM_COMMAND (own id, code 0, lParam the
// button).
#pragma once

#include <windows.h>

#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_button_base.h"

namespace toolkit {

class CSomButton3 : public CSomClickable {
 public:
  CSomButton3() = default;

  // The state image, not owned. With the auto-size bit the button takes one frame's size
  // (as it does at creation) when the image loads.
  void SetImage(CSomBitmap* image);
  CSomBitmap* image() const { return image_; }

  void OnCreate() override;
  void Paint(HDC dc, int state, int part) override;
  // A push button named by set_accessible_name (it has no caption).
  void DescribeAccessible(std::vector<AccessibleItem>* items) const override;

 private:
  void FitToImage();

  CSomBitmap* image_ = nullptr;
};

}  // namespace toolkit
