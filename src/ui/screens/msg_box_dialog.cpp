#include "ui/screens/msg_box_dialog.h"

#include "ui/screens/message_captions.h"
#include "ui/screens/msg_box_layout.h"
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/window_centring.h"

namespace ui {
namespace {

// SC_MOVE with HTCAPTION in its low bits: the system moves the window as if its caption
// had been pressed.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION;

}  // namespace

CMsgBoxDialog::CMsgBoxDialog(int image_id, const std::wstring& text, UINT kind)
    : kind_(kind),
      default_result_(MsgBoxDefaultResult(kind)),
      logo_(std::make_unique<toolkit::CSomBitmap>(::GetModuleHandleW(nullptr),
                                                  image_id != 0 ? image_id : kDefaultLogoId)),
      icon_(toolkit::Skin().Bitmap(toolkit::SkinBitmap::kMessageBoxIcon)),
      button_image_(toolkit::Skin().Bitmap(toolkit::SkinBitmap::kMessageBoxButton)),
      background_(toolkit::Skin().Bitmap(toolkit::SkinBitmap::kMessageBoxBackground)) {
  for (const std::wstring& piece : SplitMessageLines(text)) {
    auto line = std::make_unique<toolkit::CSomTextWnd>();
    line->SetTextFormat(piece);
    lines_.push_back(std::move(line));
  }
}

CMsgBoxDialog::~CMsgBoxDialog() {
  // While the controls are alive: they see the window's WM_DESTROY.
  if (hwnd()) ::DestroyWindow(hwnd());
}

void CMsgBoxDialog::EraseBackground(HDC dc, const RECT* rect) {
  RECT client{};
  if (!background_ || !hwnd() || !::GetClientRect(hwnd(), &client)) {
    CSomWndManager::EraseBackground(dc, rect);
    return;
  }
  background_->DrawStretched(dc, 0, 0, client.right, client.bottom, 0);
  if (logo_) logo_->DrawAt(dc, 0, 0, 0);
  if (icon_) icon_->DrawAt(dc, toolkit::Scaled(kMsgBoxIconX), toolkit::Scaled(kMsgBoxIconY), 0);
}

bool CMsgBoxDialog::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
  switch (msg) {
    case WM_INITDIALOG:
      OnInitDialog();
      result = TRUE;
      return true;
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) {
        Layout(LOWORD(lparam), HIWORD(lparam));
        ::InvalidateRect(hwnd(), nullptr, TRUE);
      }
      result = 0;
      return true;
    case WM_LBUTTONDOWN:
      ::SendMessageW(hwnd(), WM_SYSCOMMAND, kMoveByCaption, 0);
      result = 0;
      return true;
    case WM_COMMAND:
      return EndOnButton(wparam, lparam);
    case WM_CLOSE:
      logo_.reset();
      EndDialog(CloseAnswer());
      result = 0;
      return true;
    case WM_DESTROY:
      lines_.clear();
      return false;
    default:
      return false;
  }
}

void CMsgBoxDialog::OnInitDialog() {
  ::SetWindowTextW(hwnd(), MessageCaption(kCaptionTitle).c_str());
  for (auto& line : lines_) {
    line->set_font(toolkit::Skin().Font(kTextFont));
    line->SetColor(kTextColour);
    line->Create(this, 0, 0, 0, 0, 0, 0, 0, toolkit::kSomWndVisible | toolkit::kSomWndAutoSize);
  }
  CreateButtons();
  SetUpKeyboard();
  SizeToContent();
}

void CMsgBoxDialog::SetUpKeyboard() {
  // Reading order: the buttons left to right, then the close button.
  SetFocusOrder({&buttons_[0], &buttons_[1], &buttons_[2], &close_button()});
  SetDefaultCommand(IDOK);
  SetCancelCommand(IDCANCEL);
  const int start = safe_answer_ ? safe_answer_ : default_result_;
  toolkit::CSomButton4* first = nullptr;
  for (toolkit::CSomButton4& button : buttons_) {
    if (!button.IsVisible()) continue;
    if (!first) first = &button;
    if (button.id() == start) {
      first = &button;
      break;
    }
  }
  SetFocus(first);
}

void CMsgBoxDialog::CreateButtons() {
  const std::array<MsgBoxButtonDesc, 3> descs = MsgBoxButtons(kind_);
  // The single-button set (MB_OK and every kind it stands for) may carry its own caption.
  const bool single_ok = !descs[0].visible && !descs[1].visible;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const MsgBoxButtonDesc& desc = descs[i];
    toolkit::CSomButton4& button = buttons_[i];
    button.Create(this, 0, 0, 0, 0, toolkit::Scaled(kMsgBoxButtonWidth),
                  toolkit::Scaled(kMsgBoxButtonHeight), desc.id,
                  desc.visible ? uint32_t{toolkit::kSomWndVisible} : uint32_t{0});
    button.SetBackground(button_image_);
    button.SetTextColor(kButtonTextColour);
    if (!desc.visible) continue;
    const bool own_ok = single_ok && desc.id == IDOK && !ok_caption_.empty();
    button.SetCaption(own_ok ? ok_caption_ : MessageCaption(desc.slot));
  }
}

void CMsgBoxDialog::SizeToContent() {
  std::vector<SIZE> sizes;
  for (const auto& line : lines_) sizes.push_back(SIZE{line->width(), line->height()});
  const SIZE client = MsgBoxClientSize(sizes);
  // The rectangle grows outwards from the client size: with 3-pixel borders a client 400 wide
  // becomes left -3, right 403, so the window width is the difference, 406, and not `right`.
  RECT frame{0, 0, client.cx, client.cy};
  ::AdjustWindowRectEx(&frame, ::GetWindowLongW(hwnd(), GWL_STYLE), FALSE,
                       ::GetWindowLongW(hwnd(), GWL_EXSTYLE));
  ::SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::UpdateWindow(hwnd());
  // Centred last, since the position depends on the final size and SetWindowPos above kept the old
  // corner.
  toolkit::CenterWindow(hwnd());
}

void CMsgBoxDialog::Layout(int cx, int cy) {
  std::vector<int> heights;
  for (const auto& line : lines_) heights.push_back(line->height());
  const std::vector<int> tops = MsgBoxLineTops(heights);
  for (size_t i = 0; i < lines_.size(); ++i)
    SetControlPos(lines_[i].get(), toolkit::Scaled(kMsgBoxTextLeft), tops[i]);
  const std::array<POINT, 3> origins = MsgBoxButtonOrigins(SIZE{cx, cy});
  for (size_t i = 0; i < buttons_.size(); ++i) {
    SetControlPos(&buttons_[i], origins[i].x, origins[i].y);
  }
}

bool CMsgBoxDialog::EndOnButton(WPARAM wparam, LPARAM lparam) {
  int id = LOWORD(wparam);
  if (HIWORD(wparam) != 0) return false;
  if (lparam == reinterpret_cast<LPARAM>(&close_button())) {
    EndDialog(safe_answer_ ? safe_answer_ : IDCANCEL);
    return true;
  }
  if (lparam == 0 && id == IDCANCEL && safe_answer_) {
    // Esc, from the keyboard or the dialog manager.
    EndDialog(safe_answer_);
    return true;
  }
  if (lparam == 0 && id == IDOK && focused() && focused()->IsVisible()) {
    // Enter, as the dialog manager sends it: the button that has the keyboard answers.
    id = focused()->id();
  }
  // The ids of the system's message box, Enter's IDOK and Esc's IDCANCEL among them, and
  // the "Try again" button of MB_CANCELTRYCONTINUE.
  const bool ends = (id >= IDOK && id <= IDNO) || id == IDTRYAGAIN || id == IDCONTINUE;
  if (!ends) return false;
  EndDialog(id);
  return true;
}

}  // namespace ui
