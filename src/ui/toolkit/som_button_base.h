// The click protocol shared by buttons and check boxes: a press takes the mouse capture,
// the release gives it back, and the click counts when the capture ends with the cursor
// still over the control.
#pragma once

#include <windows.h>

#include "ui/toolkit/som_wnd.h"

namespace toolkit {

class CSomClickable : public CSomWnd {
 public:
  // Frame of the four-frame state images: normal 0, hover 1, pressed 2, disabled 3. A press
  // shows only while the cursor is over the control.
  enum StateFrame : int {
    kFrameNormal = 0,
    kFrameHover = 1,
    kFramePressed = 2,
    kFrameDisabled = 3
  };

  bool hover() const { return hover_; }
  bool pressed() const { return pressed_; }
  int StateFrameIndex() const;

  void OnCaptureReleased() override;
  int OnLButtonDown(POINT pt) override;
  int OnLButtonUp(POINT pt) override;
  int OnLButtonDblClk(POINT pt) override { return OnLButtonDown(pt); }
  void OnMouseEnter(POINT pt) override;
  void OnMouseLeave() override;
  // One stop; Space and Enter click it.
  int FocusStops() const override { return 1; }
  void OnKeyActivate(int stop) override;
  bool TakesEnter() const override { return true; }

 protected:
  CSomClickable() = default;

  // Hover and press off, as after creation.
  void ClearMouseState();
  // A click is complete (cursor over the control at release), before the repaint and the
  // host's WM_COMMAND: the place to change state.
  virtual void OnClicked() {}

 private:
  bool hover_ = false;
  bool pressed_ = false;
};

}  // namespace toolkit
