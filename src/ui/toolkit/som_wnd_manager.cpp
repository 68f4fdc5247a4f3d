#include "ui/toolkit/som_wnd_manager.h"

#include <new>
#include <utility>

#include <windowsx.h>

#include "base/scoped_gdi.h"

namespace toolkit {
namespace {

// One memory DC with a bitmap for every manager: a transparent control is composed there
// (host background, then the control) and copied to the window in one step, so it never
// flickers. Larger controls are drawn straight into the target.
class SharedPaintSurface {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 128;

  SharedPaintSurface() {
    HDC screen = ::GetDC(nullptr);
    dc_.reset(::CreateCompatibleDC(screen));
    // Made from the screen DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would be monochrome too.
    bitmap_.reset(::CreateCompatibleBitmap(screen, kWidth, kHeight));
    ::ReleaseDC(nullptr, screen);
    if (dc_ && bitmap_) {
      previous_ = ::SelectObject(dc_.get(), bitmap_.get());
    } else {
      // Without both objects dc() stays null, and PaintControl then draws straight into its
      // target.
      dc_.reset();
    }
  }
  ~SharedPaintSurface() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    if (previous_) ::SelectObject(dc_.get(), previous_);
  }
  SharedPaintSurface(const SharedPaintSurface&) = delete;
  SharedPaintSurface& operator=(const SharedPaintSurface&) = delete;

  // Null when it could not be made.
  HDC dc() const { return dc_.get(); }

 private:
  base::UniqueBitmap bitmap_;
  base::UniqueMemoryDC dc_;
  HGDIOBJ previous_ = nullptr;
};

SharedPaintSurface& Surface() {
  static SharedPaintSurface surface;
  return surface;
}

// The coordinates are signed: during a capture the cursor can be left of or above the client area.
// An x of -5 read as an unsigned word would become 65531.
POINT PointOf(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

// Host (110, 45) over a control whose corner is at (100, 40) becomes (10, 5).
POINT RelativeTo(const CSomWnd* control, POINT pt) {
  return POINT{pt.x - control->rect().left, pt.y - control->rect().top};
}

}  // namespace

CSomWndManager::~CSomWndManager() {
  DropAccessible();
  for (CSomWnd* control : controls_) control->manager_ = nullptr;
  if (focus_owner_) {
    focus_owner_->ForgetFocusIn(this);
    focus_owner_->neighbour_ = nullptr;
  }
  if (neighbour_) neighbour_->focus_owner_ = nullptr;
}

bool CSomWndManager::ProcessMessage(HWND window, UINT msg, WPARAM wparam, LPARAM lparam,
                                    LRESULT& result, DWORD map_id) {
  if (map_id != 0) return false;
  if (!host_) {
    // The last messages of a window already unbound by WM_DESTROY must not bind it again.
    if (window == destroyed_) {
      if (msg == WM_NCDESTROY) destroyed_ = nullptr;
      return false;
    }
    Bind(window);
  }

  switch (msg) {
    case WM_DESTROY:
      OnHostDestroyed();
      return false;  // the host's own handler runs too
    case WM_SIZE:
      result = 1;
      return false;
    case WM_SETREDRAW:
      redraw_ = wparam != 0;
      result = 0;
      return false;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      if (HDC dc = ::BeginPaint(host_, &paint)) {
        PaintAll(dc, paint.rcPaint);
        ::EndPaint(host_, &paint);
      }
      result = 0;
      return true;
    }
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      RECT clip{};
      ::GetClipBox(dc, &clip);
      PaintAll(dc, clip);
      result = 0;
      return true;
    }
    case WM_ERASEBKGND:
      result = 1;  // painting covers everything
      return true;
    case WM_SETCURSOR:
      return OnSetCursor(result);
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(lparam), result);
    case WM_TIMER:
      if (wparam != kTickTimerId) return false;
      OnTick();
      result = 0;
      return true;
    case WM_MOUSEMOVE:
      return OnMouseMove(lparam, result);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return OnMouseButton(msg, lparam, result);
    case WM_CAPTURECHANGED:
      if (!captured_) return false;
      ForgetCapture();
      result = 0;
      return true;
    case WM_GETDLGCODE:
      // The keys come to this window, which moves the focus among its controls itself.
      result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      return true;
    case WM_KEYDOWN:
      if (!FocusKeeper().OnKeyDown(wparam, lparam)) return false;
      result = 0;
      return true;
    case WM_CHAR:
      // The characters of the keys handled above.
      if (wparam != L'\t' && wparam != L'\r' && wparam != L' ' && wparam != 0x1B) return false;
      result = 0;
      return true;
    case WM_SETFOCUS:
      // A neighbour hands the keyboard back to the window that keeps its place.
      if (focus_owner_ && focus_owner_->host_) {
        ::SetFocus(focus_owner_->host_);
        return false;
      }
      RefreshFocusLook();
      return false;
    case WM_KILLFOCUS:
      RefreshFocusLook();
      return false;
    case WM_MOUSEACTIVATE:
      if (!focus_owner_) return false;
      result = MA_NOACTIVATE;
      return true;
    case WM_GETOBJECT:
      return OnGetObject(wparam, lparam, result);
    default:
      if (msg == AccessibleActionMessage()) {
        OnAccessibleAction(static_cast<long>(wparam));
        result = 0;
        return true;
      }
      return false;
  }
}

void CSomWndManager::Bind(HWND window) {
  host_ = window;
  ::SetTimer(host_, kTickTimerId, kTickMilliseconds, nullptr);
}

void CSomWndManager::OnHostDestroyed() {
  ::KillTimer(host_, kTickTimerId);
  destroyed_ = host_;
  ForgetHover();
  ForgetCapture();
  // A copy: a control's OnDestroy may still talk to the manager.
  const std::vector<CSomWnd*> controls = controls_;
  for (CSomWnd* control : controls) {
    control->OnDestroy();
    control->Reset();
  }
  tools_.Clear();
  DropAccessible();
  if (focus_owner_) focus_owner_->ForgetFocusIn(this);
  focused_ = nullptr;
  focused_stop_ = -1;
  focus_cues_ = false;
  focus_order_.clear();
  redraw_ = true;
  direct_paint_ = true;
  host_ = nullptr;
  controls_.clear();
  captured_ = nullptr;
  hovered_ = nullptr;
}

CSomWnd* CSomWndManager::HitTest(POINT pt) const {
  for (CSomWnd* control : controls_) {
    if (control->IsVisible() && control->IsEnabled() && ::PtInRect(&control->rect(), pt)) {
      return control;
    }
  }
  return nullptr;
}

bool CSomWndManager::OnMouseButton(UINT msg, LPARAM lparam, LRESULT& result) {
  const POINT pt = PointOf(lparam);
  auto deliver = [msg](CSomWnd* control, POINT at) {
    switch (msg) {
      case WM_LBUTTONDOWN:
        return control->OnLButtonDown(at);
      case WM_LBUTTONUP:
        return control->OnLButtonUp(at);
      default:
        return control->OnLButtonDblClk(at);
    }
  };
  if (captured_) {
    result = deliver(captured_, RelativeTo(captured_, pt));
    return true;
  }
  CSomWnd* hit = HitTest(pt);
  if (!hit) return false;
  if (msg != WM_LBUTTONUP) {
    const int stop = hit->FocusStopAt(RelativeTo(hit, pt));
    if (stop >= 0) FocusKeeper().SetFocus(hit, stop);
  }
  if (!deliver(hit, RelativeTo(hit, pt))) return false;
  result = 0;
  return true;
}

bool CSomWndManager::OnMouseMove(LPARAM lparam, LRESULT& result) {
  const POINT pt = PointOf(lparam);
  // During a capture only the holder can gain or lose hover here; other controls under the cursor
  // hear nothing. The local copy keeps the target fixed if a callback changes captured_.
  if (CSomWnd* control = captured_) {
    const bool inside = ::PtInRect(&control->rect(), pt) != FALSE;
    if (!inside && hovered_ == control) {
      ForgetHover();
    } else if (inside && !hovered_) {
      hovered_ = control;
      control->OnMouseEnter(RelativeTo(control, pt));
    }
    result = control->OnMouseMove(RelativeTo(control, pt));
    return true;
  }

  CSomWnd* hit = HitTest(pt);
  if (hit != hovered_) {
    // The old control is told to leave before the new one is entered, and hovered_ is already set
    // when OnMouseEnter runs.
    ForgetHover();
    hovered_ = hit;
    if (hit) hit->OnMouseEnter(RelativeTo(hit, pt));
  }
  if (!hit) {
    result = 0;
    return true;
  }
  hit->OnMouseMove(RelativeTo(hit, pt));
  return false;  // the host sees moves over controls too
}

bool CSomWndManager::OnSetCursor(LRESULT& result) {
  // WM_SETCURSOR carries no position, so the cursor is asked for and converted to client
  // coordinates.
  POINT pt{};
  ::GetCursorPos(&pt);
  ::ScreenToClient(host_, &pt);
  CSomWnd* control = captured_ ? captured_ : HitTest(pt);
  if (!control || !control->OnSetCursor(RelativeTo(control, pt))) return false;
  result = TRUE;
  return true;
}

bool CSomWndManager::OnNotify(const NMHDR* header, LRESULT& result) {
  if (!header || header->code != TTN_GETDISPINFOW) return false;
  auto* request = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(header));
  // With this flag idFrom is a window handle and not a tool id.
  if (request->uFlags & TTF_IDISHWND) return false;
  const CToolRegistry::Tool* tool = tools_.Find(static_cast<UINT>(header->idFrom));
  if (!tool) return false;
  tool->control->OnGetToolTipText(tool->sub_id, request);
  result = 0;
  return true;
}

void CSomWndManager::OnTick() {
  // The cursor can leave the window without a last mouse move inside it.
  if (hovered_ && !captured_) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT client{};
    ::GetClientRect(host_, &client);
    ::MapWindowPoints(host_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // The second test catches another window lying over the host at the cursor. A captured control
    // is left out of this, because its mouse moves keep coming from outside the window.
    if (!::PtInRect(&client, cursor) || ::WindowFromPoint(cursor) != host_) ForgetHover();
  }
  // Indexed, because an OnTick that adds or removes controls would invalidate iterators.
  for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->OnTick();
}

void CSomWndManager::ForgetCapture() {
  // Forgotten before the control hears of it, so that whatever it does then (a click that
  // closes the host, a new capture) sees a consistent manager.
  if (CSomWnd* control = std::exchange(captured_, nullptr)) control->OnCaptureReleased();
}

void CSomWndManager::ForgetHover() {
  if (CSomWnd* control = std::exchange(hovered_, nullptr)) control->OnMouseLeave();
}

void CSomWndManager::AddControl(CSomWnd* control) {
  try {
    controls_.push_back(control);
  } catch (const std::bad_alloc&) {
    // The control stays unregistered.
  }
}

void CSomWndManager::RemoveControl(CSomWnd* control) {
  // Hover ends before the capture, as when the host is destroyed: a control that is taken
  // away in the middle of a press reports no click.
  if (hovered_ == control) ForgetHover();
  if (captured_ == control) {
    captured_ = nullptr;
    if (host_ && ::GetCapture() == host_) ::ReleaseCapture();
    control->OnCaptureReleased();
  }
  tools_.Remove(control);
  if (FocusKeeper().focused_ == control) FocusKeeper().SetFocus(nullptr);
  for (auto it = focus_order_.begin(); it != focus_order_.end(); ++it) {
    if (*it == control) *it = nullptr;
  }
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    if (*it == control) {
      controls_.erase(it);
      break;
    }
  }
}

void CSomWndManager::SetCapture(CSomWnd* control) {
  // Passing the mouse between two controls of one host leaves the system capture where it is, so
  // no WM_CAPTURECHANGED would tell the previous holder.
  CSomWnd* previous = std::exchange(captured_, control);
  if (previous && previous != control) previous->OnCaptureReleased();
  if (host_ && ::GetCapture() != host_) ::SetCapture(host_);
}

void CSomWndManager::ReleaseCapture(CSomWnd* control) {
  // A control that has already lost the capture cannot take it from the new holder.
  if (!control || control != captured_) return;
  // The WM_CAPTURECHANGED this causes completes the release.
  if (host_ && ::GetCapture() == host_) ::ReleaseCapture();
  // Without the system capture (it could not be taken) no such message comes.
  if (captured_ == control) ForgetCapture();
}

LRESULT CSomWndManager::SendHostMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return host_ ? ::SendMessageW(host_, msg, wparam, lparam) : 0;
}

LRESULT CSomWndManager::SendCommand(LPARAM lparam, WORD code, WORD id) {
  return SendHostMessage(WM_COMMAND, MAKEWPARAM(id, code), lparam);
}

BOOL CSomWndManager::PostHostMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return host_ ? ::PostMessageW(host_, msg, wparam, lparam) : FALSE;
}

void CSomWndManager::SetControlRect(CSomWnd* control, int x, int y, int cx, int cy) {
  // A copy, since rect_ is overwritten below and the old area has to be repainted as well.
  const RECT old = control->rect();
  const bool moved = old.left != x || old.top != y;
  const bool sized = control->width() != cx || control->height() != cy;
  if (!moved && !sized) return;

  const bool visible = control->IsVisible();
  if (visible && host_) ::InvalidateRect(host_, &old, FALSE);
  control->rect_ = RECT{x, y, x + cx, y + cy};
  // Only what changed is reported: going from (10, 10, 60, 30) to x = 20 gives (20, 10, 70, 30)
  // and calls OnMove alone. The rectangle is read again afterwards, because OnSize may resize the
  // control once more.
  if (moved) control->OnMove(x, y);
  if (sized) control->OnSize(cx, cy);
  if (visible && host_) {
    ::InvalidateRect(host_, &control->rect(), FALSE);
    if (PaintsDirectly()) ::UpdateWindow(host_);
  }
}

void CSomWndManager::SetControlSize(CSomWnd* control, int cx, int cy) {
  SetControlRect(control, control->rect().left, control->rect().top, cx, cy);
}

void CSomWndManager::SetControlPos(CSomWnd* control, int x, int y) {
  SetControlRect(control, x, y, control->width(), control->height());
}

void CSomWndManager::InvalidateControl(CSomWnd* control, const RECT* rect, bool erase, int part) {
  if (!redraw_ || !host_) return;
  const bool visible = control->IsVisible();
  if (visible) {
    // The caller's wish counts only for hidden controls, where nothing but the background is
    // drawn.
    erase = control->IsTransparent();
  } else if (!erase) {
    return;
  }

  RECT area = control->rect();
  if (rect) {
    // For a control at (100, 40, 200, 60), the rectangle (90, 0, 120, 10) moves to (190, 40, 220,
    // 50) and is cut to (190, 40, 200, 50). If nothing is left, nothing is painted.
    RECT moved = *rect;
    ::OffsetRect(&moved, area.left, area.top);
    if (!::IntersectRect(&area, &moved, &control->rect())) return;
  }

  // The part hint is lost on this path: WM_PAINT later paints with part 0, everything.
  if (!PaintsDirectly()) {
    ::InvalidateRect(host_, &area, FALSE);
    return;
  }
  base::WindowDC dc(host_);
  if (!dc) return;
  ::IntersectClipRect(dc.get(), area.left, area.top, area.right, area.bottom);
  PaintControl(dc.get(), control, visible, erase, false, part);
}

UINT CSomWndManager::AddTool(CSomWnd* control, int sub_id, const RECT* rect) {
  return tools_.Add(control, sub_id, rect);
}

void CSomWndManager::RemoveTool(CSomWnd* control) { tools_.Remove(control); }

// --- screen readers -----------------------------------------------------------------------

bool CSomWndManager::OnGetObject(WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (static_cast<LONG>(static_cast<DWORD>(lparam)) != OBJID_CLIENT) return false;
  if (!accessible_) accessible_.attach(new (std::nothrow) CAccessibleWindow(this));
  if (!accessible_) return false;
  result = AccessibleResult(wparam, static_cast<IAccessible*>(accessible_.get()));
  return true;
}

void CSomWndManager::DropAccessible() {
  if (!accessible_) return;
  accessible_->Disconnect();
  accessible_.reset();
}

void CSomWndManager::OnAccessibleAction(long child_id) {
  const std::vector<AccessibleChild> children = AccessibleChildren(*this);
  if (child_id < 1 || static_cast<size_t>(child_id) > children.size()) return;
  const AccessibleChild& child = children[static_cast<size_t>(child_id - 1)];
  if (!child.control->IsEnabled() || child.item.default_action.empty()) return;
  child.control->DoAccessibleAction(child.index);
}

void CSomWndManager::NotifyAccessible(CSomWnd* control, DWORD event) {
  if (!host_ || !control) return;
  const long id = AccessibleChildIdOf(*this, control);
  if (id) ::NotifyWinEvent(event, host_, OBJID_CLIENT, id);
}

// --- the keyboard ------------------------------------------------------------------------

void CSomWndManager::SetFocusNeighbour(CSomWndManager* neighbour) {
  if (neighbour_ == neighbour) return;
  if (neighbour_) {
    ForgetFocusIn(neighbour_);
    neighbour_->focus_owner_ = nullptr;
  }
  neighbour_ = neighbour;
  if (neighbour_) neighbour_->focus_owner_ = this;
}

void CSomWndManager::AppendFocusStops(std::vector<FocusStop>* stops) const {
  const std::vector<CSomWnd*>& order = focus_order_.empty() ? controls_ : focus_order_;
  for (CSomWnd* control : order) {
    if (!control || control->manager_ != this || !control->IsVisible() || !control->IsEnabled())
      continue;
    for (int stop = 0; stop < control->FocusStops(); ++stop) stops->push_back({control, stop});
  }
}

std::vector<FocusStop> CSomWndManager::FocusStops() const {
  std::vector<FocusStop> stops;
  AppendFocusStops(&stops);
  if (neighbour_ && neighbour_->host_ && ::IsWindowVisible(neighbour_->host_))
    neighbour_->AppendFocusStops(&stops);
  return stops;
}

void CSomWndManager::SetFocus(CSomWnd* control, int stop) {
  if (!control) stop = -1;
  if (control == focused_ && stop == focused_stop_) return;
  CSomWnd* previous = std::exchange(focused_, control);
  focused_stop_ = stop;
  if (previous && previous != control) previous->SetFocusState(-1, false);
  RefreshFocusLook();
}

void CSomWndManager::RefreshFocusLook() {
  if (!focused_) return;
  const bool has_keyboard = host_ && ::GetFocus() == host_;
  const bool moved = focused_->focus_stop() != focused_stop_;
  focused_->SetFocusState(focused_stop_, focus_cues_ && has_keyboard);
  // Screen readers follow the keyboard.
  if (moved && has_keyboard && focused_->manager_) {
    CSomWndManager* owner = static_cast<CSomWndManager*>(focused_->manager_);
    const long id = AccessibleChildId(*owner, focused_, focused_stop_);
    if (id) ::NotifyWinEvent(EVENT_OBJECT_FOCUS, owner->host_, OBJID_CLIENT, id);
  }
}

void CSomWndManager::ForgetFocusIn(const CSomWndManager* manager) {
  if (focused_ && focused_->manager_ == manager) {
    focused_->SetFocusState(-1, false);
    focused_ = nullptr;
    focused_stop_ = -1;
  }
}

bool CSomWndManager::MoveFocus(bool forward) {
  const std::vector<FocusStop> stops = FocusStops();
  if (stops.empty()) return false;
  const int count = static_cast<int>(stops.size());
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (stops[i].control == focused_ && stops[i].stop == focused_stop_) at = i;
  }
  int next;
  if (at < 0) {
    next = forward ? 0 : count - 1;
  } else {
    next = (at + (forward ? 1 : count - 1)) % count;
  }
  focus_cues_ = true;
  SetFocus(stops[next].control, stops[next].stop);
  RefreshFocusLook();
  return true;
}

bool CSomWndManager::ActivateFocus() {
  CSomWnd* control = focused_;
  if (!control || !control->IsVisible() || !control->IsEnabled()) return false;
  control->OnKeyActivate(focused_stop_);
  return true;
}

bool CSomWndManager::OnKeyDown(WPARAM key, LPARAM flags) {
  // Held down, a key that acts would act again and again.
  const bool repeated = (flags & (1 << 30)) != 0;
  switch (key) {
    case VK_TAB:
      MoveFocus((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
      return true;
    case VK_LEFT:
    case VK_UP:
      MoveFocus(false);
      return true;
    case VK_RIGHT:
    case VK_DOWN:
      MoveFocus(true);
      return true;
    case VK_SPACE:
      if (!repeated) ActivateFocus();
      return true;
    case VK_RETURN:
      if (repeated) return true;
      if (focused_ && focused_->IsVisible() && focused_->IsEnabled() && focused_->TakesEnter()) {
        ActivateFocus();
      } else if (default_command_ != 0) {
        SendCommand(0, 0, static_cast<WORD>(default_command_));
      }
      return true;
    case VK_ESCAPE:
      if (!repeated && cancel_command_ != 0) SendCommand(0, 0, static_cast<WORD>(cancel_command_));
      return true;
    default:
      return false;
  }
}

// A host that is not on the screen yet (a window still being built, a folded panel) shows
// nothing of what would be drawn into it: the area is only marked, and the first WM_PAINT
// after it appears draws everything once.
bool CSomWndManager::PaintsDirectly() const {
  return direct_paint_ && ::IsWindowVisible(host_);
}

void CSomWndManager::SuspendDirectPaint() { direct_paint_ = false; }

// Suspending is not counted, so one call ends any number of suspensions. UpdateWindow paints at
// once what was marked meanwhile.
void CSomWndManager::ResumeDirectPaint() {
  direct_paint_ = true;
  if (redraw_ && host_) ::UpdateWindow(host_);
}

void CSomWndManager::EraseBackground(HDC dc, const RECT* rect) {
  if (!host_) return;
  auto brush = reinterpret_cast<HBRUSH>(::GetClassLongPtrW(host_, GCLP_HBRBACKGROUND));
  if (!brush) return;
  RECT area{};
  if (rect) {
    area = *rect;
  } else {
    ::GetClipBox(dc, &area);
  }
  ::FillRect(dc, &area, brush);
}

void CSomWndManager::PaintControls(HDC dc, const RECT& rect) {
  // Each painted control is cut out of the clip region, so controls further back cannot draw over
  // it. The list therefore has to run from front to back.
  for (size_t i = 0; i < controls_.size(); ++i) {
    CSomWnd* control = controls_[i];
    RECT common{};
    if (!control->IsVisible() || !::IntersectRect(&common, &control->rect(), &rect)) continue;
    PaintControl(dc, control, true, control->IsTransparent(), true, 0);
  }
}

void CSomWndManager::PaintAll(HDC dc, const RECT& rect) {
  EraseBackground(dc, &rect);
  PaintControls(dc, rect);
}

void CSomWndManager::PaintControl(HDC target, CSomWnd* control, bool paint, bool erase,
                                  bool exclude, int part) {
  const RECT& r = control->rect();
  const int cx = control->width();
  const int cy = control->height();
  HDC memory = nullptr;
  if (erase && paint) {
    HDC shared = Surface().dc();
    if (shared && cx <= SharedPaintSurface::kWidth && cy <= SharedPaintSurface::kHeight) {
      memory = shared;
    }
  }

  if (erase) {
    if (memory) {
      ::SetViewportOrgEx(memory, -r.left, -r.top, nullptr);
      EraseBackground(memory, &r);
    } else {
      EraseBackground(target, &r);
    }
  }
  if (!paint) return;

  if (memory) {
    ::SetViewportOrgEx(memory, 0, 0, nullptr);
    control->Paint(memory, -1, part);
    control->PaintFocus(memory);
    ::BitBlt(target, r.left, r.top, cx, cy, memory, 0, 0, SRCCOPY);
  } else {
    POINT origin{};
    ::OffsetViewportOrgEx(target, r.left, r.top, &origin);
    control->Paint(target, -1, part);
    control->PaintFocus(target);
    ::SetViewportOrgEx(target, origin.x, origin.y, nullptr);
  }
  if (exclude) ::ExcludeClipRect(target, r.left, r.top, r.right, r.bottom);
}

}  // namespace toolkit
