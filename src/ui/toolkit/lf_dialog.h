// CLFDialog: the framed dialog in the skin's look: the main background image behind it
// and the skin's close button. Its corners stay square.
#pragma once

#include "ui/toolkit/som_dialog.h"

namespace toolkit {

class CLFDialog : public CSomDialog {
 public:
  CLFDialog();

  // Square corners: no window region.
  void ApplyRegion(int cx, int cy) override;
};

}  // namespace toolkit
