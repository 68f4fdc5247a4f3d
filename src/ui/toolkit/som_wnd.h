// CSomWnd: the base of every windowless control. A control owns a rectangle in its host
// window's client area, paints itself into the host's DC and takes mouse input through the
// host's control manager (som_wnd_manager.h). Controls are owned by the host object, never
// by the manager.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/toolkit/accessible_item.h"

namespace toolkit {

class ISomWndManager;
class CSomWndManager;

// Bits of CSomWnd::flags(). Other bits are stored and not interpreted.
enum SomWndFlag : uint32_t {
  kSomWndVisible = 1,      // painted and hit-tested
  kSomWndAutoSize = 2,     // the control sizes itself to its content
  kSomWndDisabled = 4,     // skipped by hit testing, still painted
  kSomWndTransparent = 8,  // the host background is painted behind the control first
};

class CSomWnd {
 public:
  CSomWnd() = default;
  // A control destroyed while still registered leaves its manager first.
  virtual ~CSomWnd();
  CSomWnd(const CSomWnd&) = delete;
  CSomWnd& operator=(const CSomWnd&) = delete;

  // Disposes of a control the owner allocated on the heap.
  virtual void Destroy() { delete this; }

  virtual void OnCreate() {}   // right after Create registered the control
  virtual void OnDestroy() {}  // the host window is being destroyed
  virtual void OnTick() {}     // every 100 ms tick of the manager
  virtual void OnMove(int /*x*/, int /*y*/) {}
  virtual void OnSize(int /*cx*/, int /*cy*/) {}
  // The DC's origin is the control's top-left corner. `state` is -1 from the manager;
  // `part` is the hint given to Invalidate (0: everything).
  virtual void Paint(HDC dc, int state, int part) = 0;
  virtual void OnCaptureReleased() {}  // the control lost the mouse capture
  // Points are relative to the control's top-left corner. Non-zero: handled.
  virtual int OnSetCursor(POINT /*pt*/) { return 0; }
  virtual int OnLButtonDown(POINT /*pt*/) { return 0; }
  virtual int OnLButtonUp(POINT /*pt*/) { return 0; }
  virtual int OnLButtonDblClk(POINT /*pt*/) { return 0; }
  virtual int OnMouseMove(POINT /*pt*/) { return 0; }
  virtual void OnMouseEnter(POINT /*pt*/) {}
  virtual void OnMouseLeave() {}
  // The tooltip asks for the text of the control's tool `sub_id` (see ISomWndManager::AddTool).
  virtual void OnGetToolTipText(int /*sub_id*/, NMTTDISPINFOW* /*request*/) {}

  // Keyboard focus. The places the keyboard stops at in this control, in reading order: one
  // for a button or a check box, one per link of a text, none for pictures.
  virtual int FocusStops() const { return 0; }
  // Where stop `stop` is, relative to the control (the focus indicator goes around it).
  virtual RECT FocusRect(int /*stop*/) const { return RECT{0, 0, width(), height()}; }
  // Space (or Enter, see TakesEnter) on stop `stop`: what a click there does.
  virtual void OnKeyActivate(int /*stop*/) {}
  // The stop a press at `pt` (relative to the control) gives the focus to, or -1: the
  // keyboard follows the mouse.
  virtual int FocusStopAt(POINT /*pt*/) const { return FocusStops() > 0 ? 0 : -1; }
  // Enter activates this control (buttons, links) rather than the host's default command.
  virtual bool TakesEnter() const { return false; }
  // Draws the focus indicator around the focused stop; the manager calls it after Paint.
  virtual void PaintFocus(HDC dc);

  // Screen readers. The items this control adds to its host's accessibility tree, in
  // reading order (none for pictures), and what the default action of item `index` of
  // them does. The focused and unavailable states are filled in by the tree.
  virtual void DescribeAccessible(std::vector<AccessibleItem>* /*items*/) const {}
  virtual void DoAccessibleAction(int index) { OnKeyActivate(index); }
  // The plain text of the control, for a control it labels.
  virtual std::wstring AccessibleText() const { return accessible_name_; }
  // The name screen readers give this control: `name`, or the text of `label` (a control
  // beside it, such as the text of a check box). Not owned.
  void set_accessible_name(std::wstring name) { accessible_name_ = std::move(name); }
  void set_accessible_label(const CSomWnd* label) { accessible_label_ = label; }
  std::wstring AccessibleName() const;

  // Stores the values, registers with `manager`, then calls OnCreate, OnMove and OnSize.
  void Create(ISomWndManager* manager, uint32_t user1, uint32_t user2, int x, int y, int cx, int cy,
              int id, uint32_t flags);
  // Return the previous state; a change repaints the control (Show with the host background).
  bool Show(bool visible);
  bool Enable(bool enabled);
  // Repaints `rect` (relative to the control; null: all of it). Ignored while detached.
  void Invalidate(const RECT* rect = nullptr, int part = 0);

  uint32_t flags() const { return flags_; }
  bool IsVisible() const { return (flags_ & kSomWndVisible) != 0; }
  bool IsEnabled() const { return (flags_ & kSomWndDisabled) == 0; }
  bool IsTransparent() const { return (flags_ & kSomWndTransparent) != 0; }
  bool IsAutoSize() const { return (flags_ & kSomWndAutoSize) != 0; }
  int id() const { return id_; }
  const RECT& rect() const { return rect_; }
  int width() const { return rect_.right - rect_.left; }
  int height() const { return rect_.bottom - rect_.top; }
  ISomWndManager* manager() const { return manager_; }
  uint32_t user1() const { return user1_; }
  uint32_t user2() const { return user2_; }
  // The stop that holds the keyboard focus, or -1; and whether its indicator shows (the user
  // has used the keyboard in this window, and the window has the focus).
  int focus_stop() const { return focus_stop_; }
  bool focus_shown() const { return focus_stop_ >= 0 && focus_shown_; }

 protected:
  // Sets or clears flag bits without repainting.
  void SetFlags(uint32_t bits, bool on);
  // Asks the manager to resize the control (keeping its position); ignored while detached.
  void Resize(int cx, int cy);
  // Tells the host: WM_COMMAND with MAKEWPARAM(id, 0) and this control as lParam.
  void NotifyHost();
  // Tells screen readers that the control changed (EVENT_OBJECT_*); ignored while detached.
  void NotifyAccessible(DWORD event);

 private:
  friend class CSomWndManager;
  // Forgets everything, as a new control: the host window is gone.
  void Reset();
  // Set by the manager that keeps the keyboard's place; repaints what changed.
  void SetFocusState(int stop, bool shown);

  uint32_t flags_ = 0;
  int id_ = 0;
  RECT rect_{};
  ISomWndManager* manager_ = nullptr;
  uint32_t user1_ = 0;
  uint32_t user2_ = 0;
  int focus_stop_ = -1;
  bool focus_shown_ = false;
  std::wstring accessible_name_;
  const CSomWnd* accessible_label_ = nullptr;
};

}  // namespace toolkit
