// CSomTextWnd: one line of markup text (markup.h) as a windowless control. The runs are laid
// out left to right on a common bottom line; link runs take the hand cursor, light up under
// the cursor and, when clicked, either tell the host (targets "button:<id>": WM_COMMAND
// with that id and code 0, lParam the control) or are opened by the shell.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/toolkit/markup.h"
#include "ui/toolkit/markup_format.h"
#include "ui/toolkit/som_wnd.h"

namespace toolkit {

class CSomTextWnd : public CSomWnd {
 public:
  static constexpr COLORREF kLinkColour = 0xE59422;
  static constexpr COLORREF kHoverColour = 0xFFBC5D;
  static constexpr COLORREF kDisabledColour = 0xC7C7C7;

  struct Run {
    std::wstring text;
    RECT rect{};                  // relative to the control
    int font = kMarkupDefault;    // skin font index; kMarkupDefault: the control's font
    int colour = kMarkupDefault;  // negative: the control's colour, or the link colour
    std::wstring target;          // empty: not a link
    bool underline = false;
    bool IsLink() const { return !target.empty(); }
  };

  CSomTextWnd() = default;

  // Parses and lays out `markup`, then repaints; the same text again changes nothing.
  void SetText(const std::wstring& markup);
  // The translated `format` filled with `args` (markup_format.h), then SetText.
  template <typename... Args>
  void SetTextFormat(const std::wstring& format, const Args&... args) {
    SetText(FormatUiText(format, std::vector<FormatArg>{FormatArg(args)...}));
  }
  // The colour of plain runs the markup leaves alone; repaints when it changed.
  void SetColor(COLORREF colour);

  // Set by the owner before the text. The font is not owned; null means skin font 0.
  void set_font(HFONT font) { font_ = font; }
  // -1: no limit. Otherwise nothing is drawn right of this x, and with a positive limit a
  // cut run ends in an ellipsis.
  void set_max_width(int max_width) { max_width_ = max_width; }
  // Added to the DrawText flags (default DT_BOTTOM).
  void set_draw_flags(UINT flags) { draw_flags_ = flags; }
  void set_multiline(bool multiline) { multiline_ = multiline; }

  const std::wstring& text() const { return text_; }
  const std::vector<Run>& runs() const { return runs_; }
  COLORREF colour() const { return colour_; }
  int max_width() const { return max_width_; }
  int hovered_run() const { return hovered_; }
  int pressed_run() const { return pressed_; }

  void OnCreate() override;
  void Paint(HDC dc, int state, int part) override;
  void OnCaptureReleased() override;
  int OnSetCursor(POINT pt) override;
  int OnLButtonDown(POINT pt) override;
  int OnLButtonUp(POINT pt) override;
  int OnLButtonDblClk(POINT pt) override { return OnLButtonDown(pt); }
  int OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  // One stop per link, in reading order; Space and Enter follow it.
  int FocusStops() const override;
  RECT FocusRect(int stop) const override;
  int FocusStopAt(POINT pt) const override;
  void OnKeyActivate(int stop) override;
  bool TakesEnter() const override { return true; }
  // The index in runs() of link `stop`, or -1.
  int LinkRun(int stop) const;
  // The whole line as static text, then each link.
  void DescribeAccessible(std::vector<AccessibleItem>* items) const override;
  void DoAccessibleAction(int index) override;
  std::wstring AccessibleText() const override;

 private:
  HFONT RunFont(const Run& run) const;
  // Measures the runs, places them and, with the auto-size bit, sizes the control.
  void Layout();
  void PaintRun(HDC dc, int index) const;
  // The link run containing pt, or -1.
  int LinkAt(POINT pt) const;
  // Moves the hovered (or pressed) mark to `index`, repainting what changed.
  void MoveMark(int* mark, int index);
  void RepaintRun(int index);
  void Activate(const std::wstring& target);

  std::wstring text_;
  std::vector<Run> runs_;
  HFONT font_ = nullptr;
  COLORREF colour_ = 0;
  int max_width_ = -1;
  int hovered_ = -1;
  int pressed_ = -1;
  UINT draw_flags_ = DT_BOTTOM;
  bool multiline_ = false;
};

}  // namespace toolkit
