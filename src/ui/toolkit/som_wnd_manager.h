// ISomWndManager, the interface controls see, and CSomWndManager, which a host window embeds:
// the ordered list of windowless controls (the first registered is in front), mouse routing
// with capture and hover, painting, repositioning, the tooltip registry and the host's
// 100 ms tick.
#pragma once

#include <windows.h>

#include <vector>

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

 protected:
  ~ISomWndManager() = default;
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

  // The host's tooltip window (not owned); null: tools are only recorded.
  void SetToolTipWindow(IToolTipWindow* window) { tools_.set_window(window); }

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
};

}  // namespace toolkit
