/*
 * Takes its two images from the skin at construction and overrides ApplyRegion to do nothing.
 */
#include "ui/toolkit/lf_dialog.h"

#include "ui/toolkit/skin.h"

namespace toolkit {

CLFDialog::CLFDialog()
    : CSomDialog(Skin().Bitmap(SkinBitmap::kMainBackground),
                 Skin().Bitmap(SkinBitmap::kCloseButton)) {}

void CLFDialog::ApplyRegion(int /*cx*/, int /*cy*/) {}

}  // namespace toolkit
