#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_dialog.h"

#include "base/scoped_gdi.h"

namespace toolkit {
namespace {

// SC_MOVE with HTCAPTION in its low bits: the system moves the window with the mouse as
// if its caption had been pressed.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;
constexpr int kCloseMargin = 5;
constexpr int kCloseMarginMaximized = 2;
constexpr int kCornerEllipse = 7;

// XOR flips one pixel: inside the region it is cut out, outside it is added.
void TogglePixel(HRGN region, int x, int y) {
  base::UniqueRegion pixel(::CreateRectRgn(x, y, x + 1, y + 1));
  if (pixel) ::CombineRgn(region, region, pixel.get(), RGN_XOR);
}

}  // namespace

CSomDialog::CSomDialog(CSomBitmap* background, CSomBitmap* close_image)
    : background_(background), close_image_(close_image) {}

CSomDialog::~CSomDialog() {
  // While this object is whole: the manager and the close button see WM_DESTROY.
  if (hwnd()) ::DestroyWindow(hwnd());
}

INT_PTR CSomDialog::DoModal(HWND parent, LPARAM init_param) {
  if (!template_) {
    DialogTemplateDesc desc;
    desc.style = style_;
    desc.ex_style = ex_style_;
    desc.cx = kTemplateWidth;
    desc.cy = kTemplateHeight;
    desc.font_face = L"MS Shell Dlg";
    desc.font_points = 8;
    template_ = std::make_unique<DialogTemplate>(desc);
  }
  return RunModal(template_->get(), parent, init_param);
}

void CSomDialog::EraseBackground(HDC dc, const RECT* rect) {
  RECT client{};
  if (!background_ || !hwnd() || !::GetClientRect(hwnd(), &client)) {
    CSomWndManager::EraseBackground(dc, rect);
    return;
  }
  background_->DrawStretched(dc, 0, 0, client.right, client.bottom, 0);
}

void CSomDialog::ApplyRegion(int cx, int cy) {
  base::UniqueRegion region(
      ::CreateRoundRectRgn(0, 0, cx + 1, cy + 1, Scaled(kCornerEllipse), Scaled(kCornerEllipse)));
  if (!region) return;
  TogglePixel(region.get(), 1, 1);
  TogglePixel(region.get(), cx - 2, 1);
  TogglePixel(region.get(), 1, cy - 2);
  TogglePixel(region.get(), cx - 2, cy - 2);
  // The window owns the region once the call succeeds.
  if (::SetWindowRgn(hwnd(), region.get(), TRUE)) region.release();
}

bool CSomDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
  return OnFrameMessage(msg, wparam, lparam, result);
}

bool CSomDialog::OnFrameMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (msg) {
    case WM_INITDIALOG:
      CreateCloseButton();
      result = TRUE;
      return true;
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) LayoutFrame(LOWORD(lparam), HIWORD(lparam));
      result = 0;
      return true;
    case WM_LBUTTONDOWN:
      DragWindow(wparam, lparam, result);
      return true;
    case WM_COMMAND:
      return EndOnCommand(wparam);
    default:
      return false;
  }
}

void CSomDialog::CreateCloseButton() {
  close_button_.Create(this, 0, 0, 0, 0, 0, 0, kCloseButtonId, kSomWndVisible | kSomWndAutoSize);
  close_button_.SetImage(close_image_);
  // The keys the dialog manager would have turned into commands, now that the keyboard
  // comes to the dialog itself.
  SetDefaultCommand(IDOK);
  SetCancelCommand(IDCANCEL);
}

void CSomDialog::LayoutFrame(int cx, int cy) {
  ApplyRegion(cx, cy);
  bool maximized = (::GetWindowLongW(hwnd(), GWL_STYLE) & WS_MAXIMIZE) != 0;
  int margin = Scaled(maximized ? kCloseMarginMaximized : kCloseMargin);
  SetControlPos(&close_button_, cx - close_button_.width() - margin, Scaled(1));
}

// SendMessageW returns only when the move loop is over, and the window may be gone by then, hence
// the hwnd() check.
void CSomDialog::DragWindow(WPARAM wparam, LPARAM lparam, LRESULT& result) {
  ::SendMessageW(hwnd(), WM_SYSCOMMAND, kMoveByCaption, 0);
  // The move loop has ended; the press is offered to the controls once more.
  if (hwnd()) ProcessMessage(hwnd(), WM_LBUTTONDOWN, wparam, lparam, result);
}

// Only code 0 counts, so a notification with another code does not close the dialog even from an
// ending id. Id 2 ends it; id 12 is reported as not handled.
bool CSomDialog::EndOnCommand(WPARAM wparam) {
  int id = LOWORD(wparam);
  if (HIWORD(wparam) != 0 || id < 1 || id > kLastEndingId) return false;
  EndDialog(id);
  return true;
}

}  // namespace toolkit
