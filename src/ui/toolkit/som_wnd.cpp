#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_wnd.h"

#include "ui/toolkit/focus_ring.h"
#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {

CSomWnd::~CSomWnd() {
  // The derived part is already gone here, so the callbacks RemoveControl makes reach CSomWnd's
  // own empty versions. After Reset there is no manager left to leave.
  if (manager_) manager_->RemoveControl(this);
}

void CSomWnd::Create(ISomWndManager* manager, uint32_t user1, uint32_t user2, int x, int y, int cx,
                     int cy, int id, uint32_t flags) {
  manager_ = manager;
  user1_ = user1;
  user2_ = user2;
  id_ = id;
  flags_ = flags;
  rect_ = RECT{x, y, x + cx, y + cy};
  if (manager_) manager_->AddControl(this);
  OnCreate();
  OnMove(x, y);
  OnSize(cx, cy);
}

bool CSomWnd::Show(bool visible) {
  const bool was_visible = IsVisible();
  SetFlags(kSomWndVisible, visible);
  // Erase, so that the area of a hidden control shows the host background again.
  if (was_visible != visible && manager_) manager_->InvalidateControl(this, nullptr, true, 0);
  return was_visible;
}

bool CSomWnd::Enable(bool enabled) {
  const bool was_enabled = IsEnabled();
  SetFlags(kSomWndDisabled, !enabled);
  if (was_enabled != enabled) {
    Invalidate();
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
  }
  return was_enabled;
}

void CSomWnd::Invalidate(const RECT* rect, int part) {
  if (manager_) manager_->InvalidateControl(this, rect, false, part);
}

void CSomWnd::SetFlags(uint32_t bits, bool on) {
  if (on) {
    flags_ |= bits;
  } else {
    flags_ &= ~bits;
  }
}

void CSomWnd::Resize(int cx, int cy) {
  if (manager_) manager_->SetControlSize(this, cx, cy);
}

void CSomWnd::NotifyHost() {
  if (manager_) manager_->SendCommand(reinterpret_cast<LPARAM>(this), 0, static_cast<WORD>(id_));
}

std::wstring CSomWnd::AccessibleName() const {
  if (accessible_label_) return accessible_label_->AccessibleText();
  return accessible_name_;
}

void CSomWnd::PaintFocus(HDC dc) {
  if (focus_shown()) DrawFocusRing(dc, FocusRect(focus_stop_), Scaled(1));
}

void CSomWnd::SetFocusState(int stop, bool shown) {
  if (stop == focus_stop_ && shown == focus_shown_) return;
  const bool was_drawn = focus_shown();
  const RECT old_area = was_drawn ? FocusRect(focus_stop_) : RECT{};
  focus_stop_ = stop;
  focus_shown_ = shown;
  if (was_drawn) Invalidate(&old_area);
  if (focus_shown()) {
    const RECT area = FocusRect(focus_stop_);
    Invalidate(&area);
  }
}

void CSomWnd::NotifyAccessible(DWORD event) {
  if (manager_) manager_->NotifyAccessible(this, event);
}

void CSomWnd::Reset() {
  focus_stop_ = -1;
  focus_shown_ = false;
  flags_ = 0;
  id_ = 0;
  rect_ = RECT{};
  manager_ = nullptr;
  user1_ = 0;
  user2_ = 0;
}

}  // namespace toolkit
