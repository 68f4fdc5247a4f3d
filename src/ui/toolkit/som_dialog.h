// CSomDialog: a borderless modal dialog that hosts windowless controls. It is built from a
// template in memory, paints its background image stretched over the client area, can be
// dragged by any spot that no control takes, and has a skinned close button at its top
// right. A control with one of the standard ids IDOK ... IDCONTINUE ends it with that id.
#pragma once

#include <windows.h>

#include <memory>

#include "ui/toolkit/dialog_template.h"
#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_button3.h"
#include "ui/toolkit/som_wnd_manager.h"
#include "ui/toolkit/window_base.h"

namespace toolkit {

class CSomDialog : public DialogBase, public CSomWndManager {
 public:
  // The close button's command id: it ends the dialog with IDCANCEL.
  static constexpr int kCloseButtonId = IDCANCEL;
  // Ids from 1 to this one end the dialog (IDOK ... IDCONTINUE).
  static constexpr int kLastEndingId = 11;
  // The template's size in dialog units; derived dialogs set their real size on
  // WM_INITDIALOG.
  static constexpr short kTemplateWidth = 187;
  static constexpr short kTemplateHeight = 98;

  // Images are not owned; null: no background (the class brush) or no close image.
  explicit CSomDialog(CSomBitmap* background = nullptr, CSomBitmap* close_image = nullptr);
  ~CSomDialog() override;

  // Runs the dialog modally over `parent` and answers the id it ended with (-1: it could
  // not be created). `init_param` reaches WM_INITDIALOG as lParam.
  INT_PTR DoModal(HWND parent = nullptr, LPARAM init_param = 0);

  // Style and extended style of the template; take effect on the first run.
  void set_style(DWORD style) { style_ = style; }
  void set_ex_style(DWORD ex_style) { ex_style_ = ex_style; }
  DWORD style() const { return style_; }
  DWORD ex_style() const { return ex_style_; }
  void set_background(CSomBitmap* background) { background_ = background; }
  void set_close_image(CSomBitmap* image) { close_image_ = image; }
  CSomButton3& close_button() { return close_button_; }

  // The background image stretched over the client area.
  void EraseBackground(HDC dc, const RECT* rect) override;
  // The window's shape for a client of cx x cy: rounded corners with the corner pixels
  // toggled. Derived dialogs may keep their corners square.
  virtual void ApplyRegion(int cx, int cy);

 protected:
  // The manager first, then the frame's own handling (OnFrameMessage). Derived dialogs that
  // replace this still call the pieces they keep.
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  bool OnFrameMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);

  // Creates the close button (WM_INITDIALOG).
  void CreateCloseButton();
  // Shapes the window and keeps the close button in the top-right corner (WM_SIZE).
  void LayoutFrame(int cx, int cy);
  // Lets the user drag the window from a spot that no control took (WM_LBUTTONDOWN).
  void DragWindow(WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Ends the dialog when a control reported one of the ending ids (WM_COMMAND).
  bool EndOnCommand(WPARAM wparam);

 private:
  CSomBitmap* background_;
  CSomBitmap* close_image_;
  CSomButton3 close_button_;
  DWORD style_ = WS_POPUP;
  DWORD ex_style_ = 0;
  std::unique_ptr<DialogTemplate> template_;
};

}  // namespace toolkit
