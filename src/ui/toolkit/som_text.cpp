/*
 * Lays out parsed markup as runs on one line, paints them and activates the links among them.
 * SetText fills the runs and Layout gives each its rectangle, which painting, hit testing and
 * keyboard focus all read. The hover and press marks are run indexes, -1 for none, so they are
 * reset before the runs are replaced. A click passes from OnLButtonDown through the mouse capture
 * to OnCaptureReleased; keys and accessible actions come through OnKeyActivate, and both ways end
 * in Activate.
 */
#include "ui/toolkit/som_text.h"

#include <algorithm>

#include "base/scoped_gdi.h"
#include "ui/toolkit/link_opener.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_text_measure.h"
#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {
namespace {

// The high byte of a COLORREF selects palette forms, so only the 24 colour bits are kept.
COLORREF Rgb24(int colour) { return static_cast<COLORREF>(colour) & 0x00FFFFFF; }

// A copy of `font` with underline, for the one drawing of a hovered link.
base::UniqueFont UnderlinedCopy(HFONT font) {
  LOGFONTW description{};
  // An empty result makes PaintRun fall back to the plain font.
  if (!font || ::GetObjectW(font, sizeof(description), &description) == 0) {
    return base::UniqueFont();
  }
  description.lfUnderline = TRUE;
  return base::UniqueFont(::CreateFontIndirectW(&description));
}

}  // namespace

void CSomTextWnd::SetText(const std::wstring& markup) {
  if (markup == text_) return;
  // The marks are cleared before the capture goes, so that losing the capture here is not
  // taken for a click on the link that was pressed.
  const bool was_pressed = pressed_ >= 0;
  hovered_ = -1;
  pressed_ = -1;
  if (was_pressed && manager()) manager()->ReleaseCapture(this);

  text_ = markup;
  runs_.clear();
  for (MarkupRun& parsed : ParseMarkup(markup)) {
    Run run;
    run.text = std::move(parsed.text);
    run.font = parsed.font;
    run.colour = parsed.colour;
    run.target = std::move(parsed.target);
    run.underline = parsed.underline;
    runs_.push_back(std::move(run));
  }
  Layout();
  Invalidate();
}

void CSomTextWnd::SetColor(COLORREF colour) {
  if (colour == colour_) return;
  colour_ = colour;
  Invalidate();
}

void CSomTextWnd::OnCreate() {
  SetFlags(kSomWndTransparent, true);
  hovered_ = -1;
  pressed_ = -1;
  Layout();
}

HFONT CSomTextWnd::RunFont(const Run& run) const {
  // Layout and PaintRun both choose the font here, so text is drawn in the font it was measured
  // with. The run's own font comes first, then the control's, then the skin's font 0.
  if (run.font != kMarkupDefault) return Skin().Font(run.font);
  return font_ ? font_ : Skin().Font(0);
}

void CSomTextWnd::Layout() {
  std::vector<SIZE> sizes;
  sizes.reserve(runs_.size());
  LONG line_height = 0;
  for (const Run& run : runs_) {
    sizes.push_back(MeasureText(RunFont(run), run.text));
    line_height = std::max(line_height, sizes.back().cy);
  }
  // Needs the final line height, hence the second pass. Runs stand on a common bottom edge: sizes
  // 30 x 12 and 50 x 16 give (0, 4, 30, 16) and (30, 0, 80, 16).
  LONG x = 0;
  for (size_t i = 0; i < runs_.size(); ++i) {
    runs_[i].rect = RECT{x, line_height - sizes[i].cy, x + sizes[i].cx, line_height};
    x += sizes[i].cx;
  }
  if (!IsAutoSize()) return;
  LONG width = x;
  // A limit of -1 means none. Only the control is narrowed; the run rectangles keep their full
  // width, and PaintRun cuts them when drawing.
  if (max_width_ != -1 && max_width_ < width) width = max_width_;
  Resize(width, line_height);
}

void CSomTextWnd::Paint(HDC dc, int /*state*/, int part) {
  const int saved_mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF saved_colour = ::GetTextColor(dc);
  if (part != 0) {
    // A part is a run index plus one, as RepaintRun passes it, because 0 stands for the whole
    // control; a number beyond the last run draws nothing.
    if (part >= 1 && static_cast<size_t>(part) <= runs_.size()) PaintRun(dc, part - 1);
  } else {
    RECT clip{};
    ::GetClipBox(dc, &clip);
    for (size_t i = 0; i < runs_.size(); ++i) {
      RECT overlap;
      if (::IntersectRect(&overlap, &runs_[i].rect, &clip)) PaintRun(dc, static_cast<int>(i));
    }
  }
  ::SetTextColor(dc, saved_colour);
  ::SetBkMode(dc, saved_mode);
}

void CSomTextWnd::PaintRun(HDC dc, int index) const {
  const Run& run = runs_[static_cast<size_t>(index)];
  COLORREF colour;
  // The order matters: disabled hides the hover colour, and hover hides a colour from the markup.
  // A negative run colour means that the markup gave none.
  if (!IsEnabled()) {
    colour = kDisabledColour;
  } else if (index == hovered_) {
    colour = kHoverColour;
  } else if (run.IsLink()) {
    colour = run.colour >= 0 ? Rgb24(run.colour) : kLinkColour;
  } else {
    colour = run.colour >= 0 ? Rgb24(run.colour) : colour_;
  }

  RECT rect = run.rect;
  if (max_width_ != -1) {
    // With a limit of 60, a run from 30 to 80 is drawn from 30 to 60 and ends in an ellipsis,
    // while one starting at 60 is left out.
    if (rect.left >= max_width_) return;
    rect.right = std::min<LONG>(rect.right, max_width_);
  }

  HFONT font = RunFont(run);
  // Declared before the selection below, so it is destroyed after it; a font must not be deleted
  // while it is selected into a device context.
  base::UniqueFont underlined;
  if (index == hovered_ && run.underline) underlined = UnderlinedCopy(font);
  // Without DT_NOPREFIX an ampersand in the text would be taken as a mnemonic mark.
  UINT flags = DT_NOPREFIX | draw_flags_;
  if (!multiline_) flags |= DT_SINGLELINE;
  if (max_width_ > 0) flags |= DT_END_ELLIPSIS;

  base::ScopedSelectObject select(dc, underlined ? underlined.get() : font);
  ::SetTextColor(dc, colour);
  ::DrawTextW(dc, run.text.c_str(), static_cast<int>(run.text.size()), &rect, flags);
}

int CSomTextWnd::LinkAt(POINT pt) const {
  for (size_t i = 0; i < runs_.size(); ++i) {
    // PtInRect leaves out the right and bottom edges, so a point on the border of two neighbouring
    // runs belongs to the right one only.
    if (::PtInRect(&runs_[i].rect, pt)) return runs_[i].IsLink() ? static_cast<int>(i) : -1;
  }
  return -1;
}

void CSomTextWnd::RepaintRun(int index) {
  // MoveMark passes -1 here when there is no old or new run.
  if (index < 0 || static_cast<size_t>(index) >= runs_.size()) return;
  Invalidate(&runs_[static_cast<size_t>(index)].rect, index + 1);
}

void CSomTextWnd::MoveMark(int* mark, int index) {
  if (index == *mark) return;
  const int previous = *mark;
  *mark = index;
  // The mark has its new value before either run is invalidated, so painting sees the new state.
  RepaintRun(index);
  RepaintRun(previous);
}

int CSomTextWnd::OnSetCursor(POINT pt) {
  if (LinkAt(pt) < 0) return 0;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  return 1;
}

int CSomTextWnd::OnMouseMove(POINT pt) {
  MoveMark(&hovered_, LinkAt(pt));
  return 0;
}

void CSomTextWnd::OnMouseLeave() { MoveMark(&hovered_, -1); }

int CSomTextWnd::OnLButtonDown(POINT pt) {
  const int previous = pressed_;
  MoveMark(&pressed_, LinkAt(pt));
  // Pressing the link that is already marked does not take the capture a second time.
  if (pressed_ >= 0 && pressed_ != previous && manager()) manager()->SetCapture(this);
  return pressed_ >= 0 ? 1 : 0;
}

int CSomTextWnd::OnLButtonUp(POINT /*pt*/) {
  if (pressed_ < 0) return 0;
  // Nothing is activated here: the press mark stays set so that OnCaptureReleased can recognise
  // the click.
  if (manager()) manager()->ReleaseCapture(this);
  return 1;
}

void CSomTextWnd::OnCaptureReleased() {
  if (pressed_ < 0) return;
  const int released = pressed_;
  // Cleared before Activate, as the host's command handler may come back into this control.
  pressed_ = -1;
  RepaintRun(released);
  // With the pointer off the links, the press ends without an action.
  if (hovered_ < 0) return;
  // A copy: the host may set a new text while it handles the command.
  Activate(std::wstring(runs_[static_cast<size_t>(hovered_)].target));
}

std::wstring CSomTextWnd::AccessibleText() const {
  std::wstring text;
  for (const Run& run : runs_) text += run.text;
  return text;
}

void CSomTextWnd::DescribeAccessible(std::vector<AccessibleItem>* items) const {
  AccessibleItem line;
  line.name = AccessibleText();
  line.state = STATE_SYSTEM_READONLY;
  line.rect = RECT{0, 0, width(), height()};
  // Left out for empty text, which shifts the item numbers; DoAccessibleAction allows for the same
  // shift.
  if (!line.name.empty()) items->push_back(line);
  for (int stop = 0; stop < FocusStops(); ++stop) {
    AccessibleItem link;
    link.role = ROLE_SYSTEM_LINK;
    link.name = runs_[static_cast<size_t>(LinkRun(stop))].text;
    link.state = STATE_SYSTEM_LINKED;
    link.default_action = kJumpAction;
    link.rect = FocusRect(stop);
    link.stop = stop;
    items->push_back(link);
  }
}

void CSomTextWnd::DoAccessibleAction(int index) {
  // Item 0 is the line itself, when it has text.
  const int stop = AccessibleText().empty() ? index : index - 1;
  // With text, item 2 is the second link, stop 1, and item 0 gives -1 and does nothing.
  if (stop >= 0) OnKeyActivate(stop);
}

int CSomTextWnd::FocusStops() const {
  int links = 0;
  for (const Run& run : runs_) links += run.IsLink() ? 1 : 0;
  return links;
}

int CSomTextWnd::LinkRun(int stop) const {
  if (stop < 0) return -1;
  for (size_t i = 0; i < runs_.size(); ++i) {
    // The countdown runs only on links: for plain, link, plain, link, stop 1 is run 3.
    if (runs_[i].IsLink() && stop-- == 0) return static_cast<int>(i);
  }
  return -1;
}

RECT CSomTextWnd::FocusRect(int stop) const {
  const int index = LinkRun(stop);
  if (index < 0) return RECT{};
  RECT rect = runs_[static_cast<size_t>(index)].rect;
  if (max_width_ != -1) rect.right = std::min<LONG>(rect.right, max_width_);
  return rect;
}

int CSomTextWnd::FocusStopAt(POINT pt) const {
  const int index = LinkAt(pt);
  if (index < 0) return -1;
  // The inverse of LinkRun: the stop is the number of links before the one hit, so run 3 in that
  // example gives 1.
  int stop = 0;
  for (int i = 0; i < index; ++i) stop += runs_[static_cast<size_t>(i)].IsLink() ? 1 : 0;
  return stop;
}

void CSomTextWnd::OnKeyActivate(int stop) {
  const int index = LinkRun(stop);
  // Also covers a stop number left over from an earlier text with more links.
  if (index < 0 || !IsEnabled() || !IsVisible()) return;
  // A copy: the host may set a new text while it handles the command.
  Activate(std::wstring(runs_[static_cast<size_t>(index)].target));
}

void CSomTextWnd::Activate(const std::wstring& target) {
  int command = 0;
  if (ParseButtonTarget(target, &command)) {
    if (manager()) {
      manager()->SendCommand(reinterpret_cast<LPARAM>(this), 0, static_cast<WORD>(command));
    }
    return;
  }
  // A button target that did not parse is dropped here instead of being opened as a link; the
  // prefix is matched without regard to case.
  if (target.size() >= 7 && _wcsnicmp(target.c_str(), L"button:", 7) == 0) return;
  OpenLink(target);
}

}  // namespace toolkit
