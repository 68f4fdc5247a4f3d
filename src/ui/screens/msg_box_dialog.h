// CMsgBoxDialog: the installer's skinned message box. The small product logo heads it, the
// information icon stands at its left, the text runs in lines beside the icon, and up to
// three buttons, captioned from the caption table (message_captions.h), sit at its bottom
// right. A box lives for one modal run.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/lf_dialog.h"
#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/som_text.h"

namespace ui {

class CMsgBoxDialog : public toolkit::CLFDialog {
 public:
  // The logo shown when the caller gives image id 0.
  static constexpr int kDefaultLogoId = 10106;
  static constexpr COLORREF kTextColour = 0x323232;
  static constexpr COLORREF kButtonTextColour = 0xE9A000;
  static constexpr int kTextFont = 4;

  // `image_id`: the logo's PNG resource in the executable (0: kDefaultLogoId). `text` is cut
  // into lines at each backslash-n. `kind`: the button set (MB_OK ... MB_CANCELTRYCONTINUE).
  CMsgBoxDialog(int image_id, const std::wstring& text, UINT kind);
  ~CMsgBoxDialog() override;

  // Caption of the single button of an MB_OK box in place of the table's IDOK caption.
  void set_ok_caption(const std::wstring& caption) { ok_caption_ = caption; }
  // The answer that may never harm: Esc, Alt+F4, the close button and closing the box
  // give it, and the keyboard starts on its button. 0 (the default): Esc answers IDCANCEL,
  // the close button IDCANCEL and closing the default result, as the system's box does, and
  // the keyboard starts on the button of the default result.
  void set_safe_answer(int id) { safe_answer_ = id; }

  const std::vector<std::unique_ptr<toolkit::CSomTextWnd>>& lines() const { return lines_; }
  // Left, middle and right.
  const std::array<toolkit::CSomButton4, 3>& buttons() const { return buttons_; }
  UINT kind() const { return kind_; }
  int default_result() const { return default_result_; }
  bool has_logo() const { return logo_ != nullptr; }

  void EraseBackground(HDC dc, const RECT* rect) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  void OnInitDialog();
  void CreateButtons();
  void SizeToContent();
  void Layout(int cx, int cy);
  bool EndOnButton(WPARAM wparam, LPARAM lparam);
  void SetUpKeyboard();
  // What closing the box (or its close button) answers.
  int CloseAnswer() const { return safe_answer_ ? safe_answer_ : default_result_; }

  std::vector<std::unique_ptr<toolkit::CSomTextWnd>> lines_;
  std::array<toolkit::CSomButton4, 3> buttons_;
  UINT kind_;
  int default_result_;
  std::unique_ptr<toolkit::CSomBitmap> logo_;
  toolkit::CSomBitmap* icon_;
  toolkit::CSomBitmap* button_image_;
  toolkit::CSomBitmap* background_;
  std::wstring ok_caption_;
  int safe_answer_ = 0;
};

}  // namespace ui
