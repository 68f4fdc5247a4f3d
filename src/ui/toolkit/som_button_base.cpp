#include "ui/toolkit/som_button_base.h"

#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {

int CSomClickable::StateFrameIndex() const {
  if (!IsEnabled()) return kFrameDisabled;
  if (hover_) return pressed_ ? kFramePressed : kFrameHover;
  return kFrameNormal;
}

void CSomClickable::ClearMouseState() {
  hover_ = false;
  pressed_ = false;
}

int CSomClickable::OnLButtonDown(POINT /*pt*/) {
  // A repeated press, such as a double click's, must not take the capture twice.
  if (!pressed_) {
    pressed_ = true;
    Invalidate();
    if (manager()) manager()->SetCapture(this);
  }
  return 1;
}

int CSomClickable::OnLButtonUp(POINT /*pt*/) {
  if (pressed_ && manager()) manager()->ReleaseCapture(this);
  return 1;
}

void CSomClickable::OnCaptureReleased() {
  if (!pressed_) return;
  pressed_ = false;
  // Kept in a local because OnClicked and the repaint run before the host is told.
  const bool clicked = hover_;
  if (clicked) OnClicked();
  Invalidate();
  // Last: the host may do anything with the control while it handles the command.
  if (clicked) NotifyHost();
}

void CSomClickable::OnKeyActivate(int /*stop*/) {
  if (!IsEnabled() || !IsVisible()) return;
  OnClicked();
  Invalidate();
  NotifyHost();
}

void CSomClickable::OnMouseEnter(POINT /*pt*/) {
  if (hover_) return;
  hover_ = true;
  Invalidate();
}

void CSomClickable::OnMouseLeave() {
  if (!hover_) return;
  hover_ = false;
  Invalidate();
}

}  // namespace toolkit
