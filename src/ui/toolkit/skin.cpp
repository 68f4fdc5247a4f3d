#include "ui/toolkit/skin.h"

#include "ui/toolkit/dpi_scale.h"

namespace toolkit {
namespace {

constexpr int kFontHeights[CSkin::kFontCount] = {12, 12, 14, 14, 16, 16, 18, 18, 24, 24};
constexpr COLORREF kBrushColours[CSkin::kBrushCount] = {0x00FFFFFF, 0x00EEEEEE, 0x00E3E4E5};

int DefaultGuiFontWeight() {
  LOGFONTW font{};
  if (!::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return FW_NORMAL;
  return font.lfWeight;
}

// The slicing decides which draw call is overridden: three-part images replace DrawWidth,
// nine-part images replace DrawStretched.
std::unique_ptr<CSomBitmap> MakeBitmap(HMODULE module, const SkinBitmapDesc& desc) {
  switch (desc.slicing) {
    case SkinSlicing::kThreePart:
      return std::make_unique<CSomBitmapHorizen3Part>(module, desc.id, desc.a, desc.b, desc.frames);
    case SkinSlicing::kNinePart:
      return std::make_unique<CSomBitmap9Part>(module, desc.id, desc.a, desc.b, desc.c, desc.d,
                                               desc.frames);
    case SkinSlicing::kPlain:
      break;
  }
  return std::make_unique<CSomBitmap>(module, desc.id, desc.frames);
}

}  // namespace

CSkin::CSkin(HMODULE module, const std::wstring& face) {
  SetFontFace(face);
  for (int i = 0; i < kBrushCount; ++i) brushes_[i].reset(::CreateSolidBrush(kBrushColours[i]));
  for (size_t i = 0; i < kSkinBitmapCount; ++i) bitmaps_[i] = MakeBitmap(module, kSkinBitmaps[i]);
}

void CSkin::SetFontFace(const std::wstring& face) {
  face_ = face;
  for (int i = 0; i < kFontCount; ++i) {
    const int weight = i == 0 ? DefaultGuiFontWeight() : (i % 2 ? FW_BOLD : FW_NORMAL);
    fonts_[i].reset(::CreateFontW(-Scaled(kFontHeights[i]), 0, 0, 0, weight, 0, 0, 0,
                                  DEFAULT_CHARSET, 0, 0, 0, 0, face_.c_str()));
  }
}

void CSkin::Rescale() {
  SetFontFace(face_);
  for (auto& bitmap : bitmaps_) bitmap->Unload();
}

HFONT CSkin::Font(int index) const {
  return index >= 0 && index < kFontCount ? fonts_[index].get() : nullptr;
}

HBRUSH CSkin::Brush(int index) const {
  return index >= 0 && index < kBrushCount ? brushes_[index].get() : nullptr;
}

CSomBitmap* CSkin::Bitmap(SkinBitmap role) const {
  // A negative role becomes a huge size_t, so the single upper bound check rejects it too.
  const auto index = static_cast<size_t>(role);
  return index < kSkinBitmapCount ? bitmaps_[index].get() : nullptr;
}

CSkin& Skin() {
  static CSkin skin(::GetModuleHandleW(nullptr));
  return skin;
}

}  // namespace toolkit
