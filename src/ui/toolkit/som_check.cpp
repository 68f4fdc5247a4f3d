/*
 * Keeps the checked and mixed flags of a box and turns them, with the mouse state, into an image
 * frame and into accessible states. Layout measures the caption, stores its height for Paint and
 * sizes the control, so a caption change has to go through it. Changes from code come in through
 * the setters, changes by the user through OnClicked.
 */
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/som_check.h"

#include <algorithm>

#include "base/scoped_gdi.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_text_measure.h"

namespace toolkit {

CSomCheckBox::CSomCheckBox(CSomBitmap* image, bool radio) : image_(image), radio_(radio) {}

void CSomCheckBox::SetChecked(bool checked) {
  // An unchanged value causes neither a repaint nor an accessibility event.
  if (checked == checked_) return;
  checked_ = checked;
  Invalidate();
  NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

void CSomCheckBox::SetMixed(bool mixed) {
  if (mixed == mixed_) return;
  // The checked flag stays as it is, so both flags can be set at once; mixed then wins, except on
  // a radio box.
  mixed_ = mixed;
  Invalidate();
}

void CSomCheckBox::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  Layout();
}

void CSomCheckBox::SetTextColor(COLORREF colour) {
  if (colour == text_colour_) return;
  text_colour_ = colour;
  Invalidate();
}

int CSomCheckBox::BoxFrame() const {
  int first = kUncheckedFrames;
  if (mixed_ && !radio_) {
    first = kMixedFrames;
  } else if (checked_) {
    first = kCheckedFrames;
  }
  // The check state picks a block of four frames and the mouse state a frame within it: a checked
  // box with state index 2 shows frame 4 + 2 = 6.
  return first + StateFrameIndex();
}

void CSomCheckBox::OnCreate() {
  ClearMouseState();
  checked_ = false;
  Layout();
}

void CSomCheckBox::Layout() {
  const int frame_width = image_ ? image_->FrameWidth() : 0;
  const int frame_height = image_ ? image_->FrameHeight() : 0;
  int box_width = frame_width;
  int box_height = frame_height;
  // The box image is not opaque everywhere (its rounded corners): the host's background
  // goes behind it on every paint, or each repaint would darken what the last one left.
  SetFlags(kSomWndTransparent, true);
  if (!caption_.empty()) {
    const SIZE text = MeasureText(Skin().Font(0), caption_);
    text_height_ = text.cy;
    box_height = std::max<int>(text.cy, frame_height);
    box_width += text.cx + Scaled(kCaptionGap);
  }
  // Without the auto-size bit the control keeps the size it was given, and only the text height is
  // updated.
  if (IsAutoSize()) Resize(box_width, box_height);
  Invalidate();
}

void CSomCheckBox::Paint(HDC dc, int /*state*/, int /*part*/) {
  const int frame_width = image_ ? image_->FrameWidth() : 0;
  const int frame_height = image_ ? image_->FrameHeight() : 0;
  if (!caption_.empty()) {
    // The right bound of 1000 only leaves room, as the text is left-aligned. Text 12 high gets a
    // top one pixel lower and text 14 high a bottom one pixel lower, which moves the centring line
    // down by half a pixel.
    RECT rect{frame_width + Scaled(kCaptionGap), text_height_ == 12 ? 1 : 0, 1000,
              text_height_ == 14 ? frame_height + 1 : frame_height};
    base::ScopedSelectObject select(dc, Skin().Font(0));
    const int saved_mode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF saved_colour = ::SetTextColor(dc, text_colour_);
    ::DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect,
                DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    ::SetTextColor(dc, saved_colour);
    ::SetBkMode(dc, saved_mode);
  }
  if (image_) image_->DrawAt(dc, 0, 0, BoxFrame());
}

void CSomCheckBox::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  AccessibleItem item;
  item.role = radio_ ? ROLE_SYSTEM_RADIOBUTTON : ROLE_SYSTEM_CHECKBUTTON;
  item.name = caption_.empty() ? AccessibleName() : caption_;
  // A box with both flags set is reported as mixed alone, in line with BoxFrame, and offers the
  // check action, which is what the next click does.
  const bool on = checked_ && !(mixed_ && !radio_);
  if (on) item.state |= STATE_SYSTEM_CHECKED;
  if (mixed_ && !radio_) item.state |= STATE_SYSTEM_MIXED;
  item.default_action = on ? kUncheckAction : kCheckAction;
  item.rect = RECT{0, 0, width(), height()};
  item.stop = 0;
  items->push_back(item);
}

void CSomCheckBox::OnClicked() {
  if (radio_) {
    checked_ = true;
  } else if (mixed_) {
    // Leaving the mixed state ends in checked whatever the checked flag was before; from then on
    // clicks alternate.
    checked_ = true;
    mixed_ = false;
  } else {
    checked_ = !checked_;
  }
  NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

CLFCheckBox::CLFCheckBox() : CSomCheckBox(Skin().Bitmap(SkinBitmap::kCheckBox), false) {}

}  // namespace toolkit
