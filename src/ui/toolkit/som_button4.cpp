#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_button4.h"

#include <algorithm>

#include "base/scoped_gdi.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_text_measure.h"

namespace toolkit {
namespace {

constexpr int kIconGap = 5;      // between icon and caption
constexpr int kPadding = 20;     // auto-size: content plus this
constexpr int kFontRegular = 2;  // skin font indices of the caption
constexpr int kFontBold = 5;

}  // namespace

void CSomButton4::SetCaption(const std::wstring& caption) {
  const bool changed = caption != caption_;
  caption_ = caption;
  Layout();
  if (changed) NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void CSomButton4::SetIcon(CSomBitmap* icon, int frame) {
  icon_ = icon;
  icon_frame_ = frame;
  Layout();
}

void CSomButton4::SetBackground(CSomBitmap* background) {
  background_ = background;
  Layout();
}

void CSomButton4::SetTextColor(COLORREF colour) {
  if (colour == text_colour_) return;
  text_colour_ = colour;
  Invalidate();
}

void CSomButton4::Layout() {
  int content = 0;
  if (icon_) content += icon_->FrameWidth();
  if (!caption_.empty()) content += MeasureText(Skin().Font(0), caption_).cx;
  if (icon_ && !caption_.empty()) content += Scaled(kIconGap);

  if (IsAutoSize() && background_) {
    const int button_width = std::max(content + Scaled(kPadding), background_->FrameWidth());
    Resize(button_width, background_->FrameHeight());
    content_x_ = (button_width - content) / 2;
  } else {
    content_x_ = (width() - content) / 2;
  }
  Invalidate();
}

void CSomButton4::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  AccessibleItem item;
  item.role = ROLE_SYSTEM_PUSHBUTTON;
  item.name = AccessibleName();
  if (item.name.empty()) item.name = caption_;
  item.default_action = kPressAction;
  item.rect = RECT{0, 0, width(), height()};
  item.stop = 0;
  items->push_back(item);
}

void CSomButton4::OnCreate() {
  SetFlags(kSomWndTransparent, true);
  ClearMouseState();
  Layout();
}

int CSomButton4::OnSetCursor(POINT /*pt*/) {
  if (!link_style_) return 0;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return 1;
}

void CSomButton4::DrawBackground(HDC dc) {
  if (background_) background_->DrawWidth(dc, 0, 0, width(), BackgroundFrame());
}

void CSomButton4::DrawCaption(HDC dc, HFONT font, RECT rect, UINT flags) const {
  if (caption_.empty()) return;
  // The font is deselected when this scope ends, and text colour and background mode are put back
  // by hand, so the next drawing finds the DC unchanged.
  base::ScopedSelectObject select(dc, font);
  const int saved_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF saved_colour =
      ::SetTextColor(dc, IsEnabled() ? text_colour_ : kDisabledTextColour);
  ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, flags);
  ::SetTextColor(dc, saved_colour);
  ::SetBkMode(dc, saved_mode);
}

void CSomButton4::Paint(HDC dc, int /*state*/, int /*part*/) {
  DrawBackground(dc);
  int caption_x = 0;
  if (icon_) {
    icon_->DrawAt(dc, content_x_, (height() - icon_->FrameHeight()) / 2, icon_frame_);
    caption_x = content_x_ + icon_->FrameWidth() + Scaled(kIconGap);
  }
  if (!background_) return;
  HFONT font = Skin().Font(bold_ ? kFontBold : kFontRegular);
  const int line_height = background_->FrameHeight();
  if (icon_) {
    DrawCaption(dc, font, RECT{caption_x, 0, caption_x + 1000, line_height},
                DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  } else {
    DrawCaption(dc, font, RECT{0, 0, width(), line_height}, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
}

}  // namespace toolkit
