// CPathButton: the install-folder field. The background's right end carries a folder icon;
// the folder is the caption, shortened in the middle when it does not fit, and in full as
// the tooltip text.
#pragma once

#include <windows.h>

#include <string>

#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/tooltip_impl.h"

namespace toolkit {

class CPathButton : public CSomWndTipImpl<CSomButton4> {
 public:
  // Width of the folder icon at the right end of the background.
  static constexpr int kFolderIconWidth = 34;

  CPathButton() = default;

  void SetCaption(const std::wstring& caption) override;
  void Paint(HDC dc, int state, int part) override;
  // A push button whose value is the folder.
  void DescribeAccessible(std::vector<AccessibleItem>* items) const override;
};

}  // namespace toolkit
