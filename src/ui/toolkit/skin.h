// The skin: the ten UI fonts, three brushes and the shared bitmaps of every screen.
// One process-wide instance (Skin()) serves the program; it lives until the process ends.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "base/scoped_gdi.h"
#include "ui/toolkit/skin_bitmaps.h"
#include "ui/toolkit/som_bitmap.h"

namespace toolkit {

// Brush indices.
enum SkinBrush : int {
  kSkinBrushWhite = 0,  // 0xFFFFFF, the options panel's edit field
  kSkinBrushLight = 1,  // 0xEEEEEE
  kSkinBrushPale = 2,   // 0xE3E4E5
};

class CSkin {
 public:
  static constexpr int kFontCount = 10;
  static constexpr int kBrushCount = 3;
  static constexpr const wchar_t* kDefaultFontFace = L"Segoe UI";

  // Fonts from `face`; the shared bitmaps are `module`'s PNG resources (kSkinBitmaps),
  // loaded when first drawn.
  explicit CSkin(HMODULE module, const std::wstring& face = kDefaultFontFace);
  CSkin(const CSkin&) = delete;
  CSkin& operator=(const CSkin&) = delete;

  // Replaces the ten fonts with fonts of `face`. Font handles handed out before become
  // invalid, so this runs before any window exists.
  void SetFontFace(const std::wstring& face);

  // The fonts made again and the bitmaps let go of, after the windows' scale changed
  // (dpi_scale.h); handles handed out before become invalid.
  void Rescale();

  // Index 0-9: pixel heights 12, 12, 14, 14, 16, 16, 18, 18, 24, 24; odd indices bold (700),
  // even ones regular (font 0 takes the weight of the system's GUI font). Null outside 0-9.
  HFONT Font(int index) const;
  // kSkinBrush*; null outside 0-2.
  HBRUSH Brush(int index) const;
  CSomBitmap* Bitmap(SkinBitmap role) const;
  const std::wstring& font_face() const { return face_; }

 private:
  std::wstring face_;
  std::array<base::UniqueFont, kFontCount> fonts_;
  std::array<base::UniqueBrush, kBrushCount> brushes_;
  std::array<std::unique_ptr<CSomBitmap>, kSkinBitmapCount> bitmaps_;
};

// The process-wide skin, with the executable's images.
CSkin& Skin();

}  // namespace toolkit
