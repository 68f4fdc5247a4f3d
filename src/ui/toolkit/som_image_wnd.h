// CSomImageWnd: a windowless control showing one frame of a skin bitmap at its own size.
#pragma once

#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_wnd.h"

namespace toolkit {

class CSomImageWnd : public CSomWnd {
 public:
  CSomImageWnd() = default;
  // `bitmap` is not owned and must outlive the control's use of it.
  explicit CSomImageWnd(CSomBitmap* bitmap, int frame = 0) : bitmap_(bitmap), frame_(frame) {}

  // Shows `bitmap` (null: nothing), fits the control to it and repaints.
  void SetBitmap(CSomBitmap* bitmap, int frame = 0);
  void SetFrame(int frame);
  CSomBitmap* bitmap() const { return bitmap_; }
  int frame() const { return frame_; }

  // With the auto-size bit, sizes the control to one frame (0 x 0 for a missing image); the
  // control is transparent exactly when the image has alpha.
  void FitToBitmap();

  void OnCreate() override;
  void Paint(HDC dc, int state, int part) override;

 private:
  CSomBitmap* bitmap_ = nullptr;
  int frame_ = 0;
};

}  // namespace toolkit
