// CSomButton4: a skinned button with a stretchable four-frame background (usually a
// three-part image), an optional icon and a caption, centred together. A click tells the
// host with WM_COMMAND (own id, code 0, lParam the button).
#pragma once

#include <windows.h>

#include <string>

#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_button_base.h"

namespace toolkit {

class CSomButton4 : public CSomClickable {
 public:
  static constexpr COLORREF kDisabledTextColour = 0x808080;

  CSomButton4() = default;

  virtual void SetCaption(const std::wstring& caption);
  // Frame `frame` of `icon` (not owned; null: none) before the caption.
  virtual void SetIcon(CSomBitmap* icon, int frame);
  // The state background (not owned), drawn across the button's width.
  void SetBackground(CSomBitmap* background);
  void SetTextColor(COLORREF colour);
  // Caption in skin font 5 instead of 2.
  void set_bold(bool bold) { bold_ = bold; }
  // Always the normal frame, and the hand cursor.
  void set_link_style(bool link_style) { link_style_ = link_style; }

  // Centres icon and caption; with the auto-size bit and a background, first sizes the
  // button to them (20 pixels wider, at least one background frame, the frame's height).
  void Layout();

  const std::wstring& caption() const { return caption_; }
  COLORREF text_colour() const { return text_colour_; }
  bool bold() const { return bold_; }
  bool link_style() const { return link_style_; }
  CSomBitmap* icon() const { return icon_; }
  int icon_frame() const { return icon_frame_; }
  CSomBitmap* background() const { return background_; }
  int content_x() const { return content_x_; }

  void OnCreate() override;
  void Paint(HDC dc, int state, int part) override;
  int OnSetCursor(POINT pt) override;
  // A push button named by its caption (or set_accessible_name, which comes first).
  void DescribeAccessible(std::vector<AccessibleItem>* items) const override;
  std::wstring AccessibleText() const override { return caption_; }

 protected:
  // The background's frame: normal for link-style buttons, else the state's.
  int BackgroundFrame() const { return link_style_ ? kFrameNormal : StateFrameIndex(); }
  void DrawBackground(HDC dc);
  // Caption text in `font`, grey when disabled, on a transparent background.
  void DrawCaption(HDC dc, HFONT font, RECT rect, UINT flags) const;

 private:
  std::wstring caption_;
  COLORREF text_colour_ = 0;
  bool bold_ = false;
  CSomBitmap* icon_ = nullptr;
  int icon_frame_ = 0;
  CSomBitmap* background_ = nullptr;
  int content_x_ = 0;
  bool link_style_ = false;
};

}  // namespace toolkit
