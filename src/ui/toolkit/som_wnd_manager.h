// ISomWndManager, the interface controls see, and CSomWndManager, which a host window embeds:
// the ordered list of windowless controls (the first registered is in front), mouse routing
// with capture and hover, painting, repositioning, the tooltip registry and the host's
// 100 ms tick.
#pragma once

#include <windows.h>

#include <utility>
#include <vector>

#include "base/com_ptr.h"
#include "ui/toolkit/accessible.h"
#include "ui/toolkit/som_wnd.h"
#include "ui/toolkit/tool_registry.h"

namespace toolkit {

class ISomWndManager {
 public:
  virtual void AddControl(CSomWnd* control) = 0;
  // Ends the control's capture and hover first, then forgets it.
  virtual void RemoveControl(CSomWnd* control) = 0;
  // Gives the control the mouse; the previous holder gets OnCaptureReleased.
  virtual void SetCapture(CSomWnd* control) = 0;
  // Releases the mouse when `control` holds it; the control then gets OnCaptureReleased.
  virtual void ReleaseCapture(CSomWnd* control) = 0;
  virtual LRESULT SendHostMessage(UINT msg, WPARAM wparam, LPARAM lparam) = 0;
  // SendMessage(host, WM_COMMAND, MAKEWPARAM(id, code), lparam).
  virtual LRESULT SendCommand(LPARAM lparam, WORD code, WORD id) = 0;
  virtual BOOL PostHostMessage(UINT msg, WPARAM wparam, LPARAM lparam) = 0;
  // Moves and sizes in host client coordinates; the old and new areas are repainted.
  virtual void SetControlRect(CSomWnd* control, int x, int y, int cx, int cy) = 0;
  virtual void SetControlSize(CSomWnd* control, int cx, int cy) = 0;
  virtual void SetControlPos(CSomWnd* control, int x, int y) = 0;
  // Repaints `rect` (relative to the control; null: all of it). `erase` asks for the host
  // background behind a hidden control; a visible one follows its transparent bit.
  virtual void InvalidateControl(CSomWnd* control, const RECT* rect, bool erase, int part) = 0;
  // Tooltip registry: see CToolRegistry::Add. Returns the tool id, 0 when already there.
  virtual UINT AddTool(CSomWnd* control, int sub_id, const RECT* rect) = 0;
  virtual void RemoveTool(CSomWnd* control) = 0;
  // While suspended, invalidation only marks areas for the next WM_PAINT.
  virtual void SuspendDirectPaint() = 0;
  virtual void ResumeDirectPaint() = 0;
  // Paints the host background into `rect` (host coordinates; null: the DC's clip box).
  // Hosts override this to paint their skin.
  virtual void EraseBackground(HDC dc, const RECT* rect) = 0;
  // Paints every visible control that meets `rect`, front to back.
  virtual void PaintControls(HDC dc, const RECT& rect) = 0;
  // Tells screen readers that `control` changed (EVENT_OBJECT_STATECHANGE, ...VALUECHANGE,
  // ...NAMECHANGE).
  virtual void NotifyAccessible(CSomWnd* control, DWORD event) = 0;

 protected:
  ~ISomWndManager() = default;
};

// One place the keyboard can stop at: stop `stop` of `control`.
struct FocusStop {
  CSomWnd* control = nullptr;
  int stop = 0;
};

class CSomWndManager : public ISomWndManager {
 public:
  // Timer the manager runs on its host for hover tracking and OnTick.
  static constexpr UINT_PTR kTickTimerId = 54321;
  static constexpr UINT kTickMilliseconds = 100;

  CSomWndManager() = default;
  // Controls still registered are detached, so that they do not reach a manager that is gone.
  virtual ~CSomWndManager();
  CSomWndManager(const CSomWndManager&) = delete;
  CSomWndManager& operator=(const CSomWndManager&) = delete;

  // The host window calls this first for every message and stops when it returns true
  // (`result` then holds the message's result). The first message binds the manager to
  // `window`; WM_DESTROY unbinds it (and is never reported handled). A non-zero `map_id`
  // is never handled.
  bool ProcessMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result,
                      DWORD map_id = 0);

  void AddControl(CSomWnd* control) override;
  void RemoveControl(CSomWnd* control) override;
  void SetCapture(CSomWnd* control) override;
  void ReleaseCapture(CSomWnd* control) override;
  LRESULT SendHostMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;
  LRESULT SendCommand(LPARAM lparam, WORD code, WORD id) override;
  BOOL PostHostMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;
  void SetControlRect(CSomWnd* control, int x, int y, int cx, int cy) override;
  void SetControlSize(CSomWnd* control, int cx, int cy) override;
  void SetControlPos(CSomWnd* control, int x, int y) override;
  void InvalidateControl(CSomWnd* control, const RECT* rect, bool erase, int part) override;
  UINT AddTool(CSomWnd* control, int sub_id, const RECT* rect) override;
  void RemoveTool(CSomWnd* control) override;
  void SuspendDirectPaint() override;
  void ResumeDirectPaint() override;
  // Fills with the host window class's background brush (nothing when it has none).
  void EraseBackground(HDC dc, const RECT* rect) override;
  void PaintControls(HDC dc, const RECT& rect) override;
  void NotifyAccessible(CSomWnd* control, DWORD event) override;

  // The host's tooltip window (not owned); null: tools are only recorded.
  void SetToolTipWindow(IToolTipWindow* window) { tools_.set_window(window); }

  // --- the keyboard ---
  // Tab and Shift+Tab (and the arrow keys) walk the focus stops of the visible, enabled
  // controls in `order` (registration order while none is given), then those of the
  // neighbour while its window shows. Space activates the focused stop; Enter too when the
  // control takes it, else sends the default command; Esc sends the cancel command. Both
  // commands reach the host as WM_COMMAND with code 0 and no control in lParam (0: none).
  // The indicator shows from the first key that moves the focus on, while the host has the
  // keyboard; a press moves the focus to the control pressed.
  void SetFocusOrder(std::vector<CSomWnd*> order) { focus_order_ = std::move(order); }
  void SetDefaultCommand(int id) { default_command_ = id; }
  void SetCancelCommand(int id) { cancel_command_ = id; }
  // A window beside this host that never keeps the keyboard itself (a panel): its stops
  // follow this host's, and the keyboard it gets comes back here. Null: none.
  void SetFocusNeighbour(CSomWndManager* neighbour);
  // Gives the focus to `control`'s stop `stop` (null: to nothing). The indicator's
  // visibility does not change.
  void SetFocus(CSomWnd* control, int stop = 0);
  // Moves to the next (or previous) stop, wrapping; false when there is none. Shows the
  // indicator from now on.
  bool MoveFocus(bool forward);
  // What Space does on the focused stop; false when nothing has the focus.
  bool ActivateFocus();
  // The stops in keyboard order, the neighbour's included.
  std::vector<FocusStop> FocusStops() const;
  CSomWnd* focused() const { return focused_; }
  int focused_stop() const { return focused_stop_; }
  bool focus_cues() const { return focus_cues_; }
  const std::vector<CSomWnd*>& focus_order() const { return focus_order_; }
  // The manager that keeps the keyboard's place for this host's controls (itself, or the
  // host this one is the neighbour of).
  CSomWndManager& focus_keeper() { return focus_owner_ ? *focus_owner_ : *this; }
  const CSomWndManager& focus_keeper() const { return focus_owner_ ? *focus_owner_ : *this; }

  HWND host() const { return host_; }
  const std::vector<CSomWnd*>& controls() const { return controls_; }
  CSomWnd* captured() const { return captured_; }
  CSomWnd* hovered() const { return hovered_; }
  bool redraw() const { return redraw_; }
  bool direct_paint() const { return direct_paint_; }
  // First visible, enabled control containing `pt` (host coordinates), or null.
  CSomWnd* HitTest(POINT pt) const;

 private:
  void Bind(HWND window);
  void OnHostDestroyed();
  bool OnMouseButton(UINT msg, LPARAM lparam, LRESULT& result);
  bool OnMouseMove(LPARAM lparam, LRESULT& result);
  bool OnSetCursor(LRESULT& result);
  bool OnNotify(const NMHDR* header, LRESULT& result);
  bool OnKeyDown(WPARAM key, LPARAM flags);
  void AppendFocusStops(std::vector<FocusStop>* stops) const;
  CSomWndManager& FocusKeeper() { return focus_keeper(); }
  bool OnGetObject(WPARAM wparam, LPARAM lparam, LRESULT& result);
  void OnAccessibleAction(long child_id);
  void DropAccessible();
  // Repaints the focused stop with the indicator shown or not, as things stand now.
  void RefreshFocusLook();
  void ForgetFocusIn(const CSomWndManager* manager);
  void OnTick();
  bool PaintsDirectly() const;
  void PaintAll(HDC dc, const RECT& rect);
  void PaintControl(HDC target, CSomWnd* control, bool paint, bool erase, bool exclude, int part);
  void ForgetCapture();
  void ForgetHover();

  CToolRegistry tools_;
  bool redraw_ = true;
  bool direct_paint_ = true;
  HWND host_ = nullptr;
  HWND destroyed_ = nullptr;  // unbound by WM_DESTROY, until its WM_NCDESTROY
  std::vector<CSomWnd*> controls_;
  CSomWnd* captured_ = nullptr;
  CSomWnd* hovered_ = nullptr;
  std::vector<CSomWnd*> focus_order_;
  CSomWnd* focused_ = nullptr;
  int focused_stop_ = -1;
  bool focus_cues_ = false;
  int default_command_ = 0;
  int cancel_command_ = 0;
  CSomWndManager* neighbour_ = nullptr;    // its stops follow ours
  CSomWndManager* focus_owner_ = nullptr;  // keeps the focus for our controls
  base::ComPtr<CAccessibleWindow> accessible_;
};

}  // namespace toolkit
