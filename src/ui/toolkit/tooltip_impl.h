// CSomWndTipImpl<Base>: a control with a tooltip text. While the cursor is over the control
// its whole area is a tool of the host's tooltip registry (sub-id 0), and the tooltip's
// text request is answered with the text.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>

#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {

template <typename Base>
class CSomWndTipImpl : public Base {
 public:
  // Empty: no tool is registered.
  void set_tip_text(std::wstring text) { tip_text_ = std::move(text); }
  const std::wstring& tip_text() const { return tip_text_; }

  void OnMouseEnter(POINT pt) override {
    // A second registration of the same tool is refused by the registry.
    if (!tip_text_.empty() && this->manager()) this->manager()->AddTool(this, 0, nullptr);
    Base::OnMouseEnter(pt);
  }
  void OnMouseLeave() override {
    if (this->manager()) this->manager()->RemoveTool(this);
    Base::OnMouseLeave();
  }
  // The tooltip copies the text when it receives the answer.
  void OnGetToolTipText(int /*sub_id*/, NMTTDISPINFOW* request) override {
    request->hinst = nullptr;
    request->lpszText = const_cast<wchar_t*>(tip_text_.c_str());
  }

 private:
  std::wstring tip_text_;
};

}  // namespace toolkit
