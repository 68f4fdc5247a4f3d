/*
 * Fits the control to its bitmap on creation and when a bitmap is set; a new frame number only
 * repaints, since the size comes from the bitmap alone.
 */
#include "ui/toolkit/som_image_wnd.h"

namespace toolkit {

void CSomImageWnd::SetBitmap(CSomBitmap* bitmap, int frame) {
  bitmap_ = bitmap;
  frame_ = frame;
  FitToBitmap();
  Invalidate();
}

void CSomImageWnd::SetFrame(int frame) {
  if (frame == frame_) return;
  frame_ = frame;
  Invalidate();
}

void CSomImageWnd::FitToBitmap() {
  const bool alpha = bitmap_ && bitmap_->HasAlpha();
  if (IsAutoSize()) {
    Resize(bitmap_ ? bitmap_->FrameWidth() : 0, bitmap_ ? bitmap_->FrameHeight() : 0);
  }
  SetFlags(kSomWndTransparent, alpha);
}

// Covers a bitmap given to the constructor, which only stores it.
void CSomImageWnd::OnCreate() { FitToBitmap(); }

void CSomImageWnd::Paint(HDC dc, int /*state*/, int /*part*/) {
  if (bitmap_) bitmap_->DrawAt(dc, 0, 0, frame_);
}

}  // namespace toolkit
