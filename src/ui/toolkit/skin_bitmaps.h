// The skin's shared bitmaps: which image resource plays each role, and how it is sliced.
// The executable's resource script must give its skin images these ids.
#pragma once

#include <windows.h>

#include <cstddef>

namespace toolkit {

enum class SkinBitmap : int {
  kMainBackground,        // main window and framed dialogs, before installing
  kOptionsBackground,     // options panel
  kInstallingBackground,  // main window while installing (same image, taller fixed top)
  kMessageBoxBackground,
  kShadow,  // drop shadow around the main window
  kStripA,  // 552 x 6 strips, not drawn
  kStripB,
  kStripC,
  kCheckBox,   // 12 frames: unchecked, checked, mixed x normal, hover, pressed, disabled
  kSpareLogo,  // not drawn; kDefaultLogo is the instance in use
  kInstallButton,
  kOptionsOpenChevron,
  kOptionsCloseChevron,
  kCloseButton,
  kFolderField,  // install-folder field with its folder icon at the right
  kDropDownButton,
  kMessageBoxButton,
  kSmallSquare,  // 18 x 18, not drawn
  kMessageBoxIcon,
  kDefaultLogo,
  kSpareImage,  // 36 x 32, not drawn
  kCount
};

enum class SkinSlicing { kPlain, kThreePart, kNinePart };

struct SkinBitmapDesc {
  SkinBitmap role;
  UINT id;  // resource of type "PNG"
  SkinSlicing slicing;
  // Three-part: cap_left, right_from. Nine-part: x1, x2, y1, y2. Plain: unused.
  int a, b, c, d;
  int frames;  // side by side
};

// Four-frame images hold normal, hover, pressed and disabled, in this order.
inline constexpr SkinBitmapDesc kSkinBitmaps[] = {
    {SkinBitmap::kMainBackground, 10022, SkinSlicing::kNinePart, 4, 5, 290, 360, 1},
    {SkinBitmap::kOptionsBackground, 10023, SkinSlicing::kNinePart, 2, 4, 30, 60, 1},
    {SkinBitmap::kInstallingBackground, 10022, SkinSlicing::kNinePart, 4, 5, 300, 350, 1},
    {SkinBitmap::kMessageBoxBackground, 10015, SkinSlicing::kNinePart, 25, 75, 38, 42, 1},
    {SkinBitmap::kShadow, 10005, SkinSlicing::kNinePart, 30, 180, 30, 113, 1},
    {SkinBitmap::kStripA, 10028, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kStripB, 10029, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kStripC, 10030, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kCheckBox, 10003, SkinSlicing::kPlain, 0, 0, 0, 0, 12},
    {SkinBitmap::kSpareLogo, 10021, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kInstallButton, 10025, SkinSlicing::kThreePart, 20, 186, 0, 0, 4},
    {SkinBitmap::kOptionsOpenChevron, 10026, SkinSlicing::kPlain, 0, 0, 0, 0, 4},
    {SkinBitmap::kOptionsCloseChevron, 10032, SkinSlicing::kPlain, 0, 0, 0, 0, 4},
    {SkinBitmap::kCloseButton, 10019, SkinSlicing::kPlain, 0, 0, 0, 0, 4},
    {SkinBitmap::kFolderField, 10031, SkinSlicing::kThreePart, 5, 370, 0, 0, 4},
    {SkinBitmap::kDropDownButton, 511, SkinSlicing::kPlain, 0, 0, 0, 0, 4},
    {SkinBitmap::kMessageBoxButton, 10016, SkinSlicing::kThreePart, 5, 40, 0, 0, 4},
    {SkinBitmap::kSmallSquare, 10020, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kMessageBoxIcon, 10018, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kDefaultLogo, 10021, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
    {SkinBitmap::kSpareImage, 10017, SkinSlicing::kPlain, 0, 0, 0, 0, 1},
};

inline constexpr size_t kSkinBitmapCount = static_cast<size_t>(SkinBitmap::kCount);
static_assert(sizeof(kSkinBitmaps) / sizeof(kSkinBitmaps[0]) == kSkinBitmapCount,
              "one row per role");

constexpr bool SkinTableFollowsRoles() {
  for (size_t i = 0; i < kSkinBitmapCount; ++i) {
    if (static_cast<size_t>(kSkinBitmaps[i].role) != i) return false;
  }
  return true;
}
static_assert(SkinTableFollowsRoles(), "rows in role order");

}  // namespace toolkit
