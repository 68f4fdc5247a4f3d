#include "ui/toolkit/som_button3.h"

namespace toolkit {

void CSomButton3::SetImage(CSomBitmap* image) {
  image_ = image;
  FitToImage();
  Invalidate();
}

void CSomButton3::OnCreate() {
  SetFlags(kSomWndTransparent, true);
  ClearMouseState();
  FitToImage();
}

void CSomButton3::FitToImage() {
  // A zero width means the image couldn't be loaded; the button then keeps its present size.
  if (!image_ || !IsAutoSize() || image_->FrameWidth() == 0) return;
  Resize(image_->FrameWidth(), image_->FrameHeight());
}

void CSomButton3::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  AccessibleItem item;
  item.role = ROLE_SYSTEM_PUSHBUTTON;
  item.name = AccessibleName();
  item.default_action = kPressAction;
  item.rect = RECT{0, 0, width(), height()};
  item.stop = 0;
  items->push_back(item);
}

void CSomButton3::Paint(HDC dc, int /*state*/, int /*part*/) {
  if (image_) image_->DrawAt(dc, 0, 0, StateFrameIndex());
}

}  // namespace toolkit
