// Skin bitmaps: one image (PNG or BMP resource, image file, or icon) split into equally
// sized state frames, loaded on first use and drawn unscaled, stretched, or in three or nine
// pieces so that its edges keep their size. Drawing uses one shared memory DC and so belongs
// to the UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/scoped_gdi.h"
#include "ui/toolkit/dpi_scale.h"

namespace toolkit {

enum class BitmapKind : uint8_t {
  kIcon = 0,  // an icon handed over by the owner
  kBmp = 1,   // a BITMAP resource or a .bmp file; 32-bit pixels are premultiplied at load
  kPng = 2,   // a resource of type "PNG" (or any file GDI+ decodes), decoded through GDI+
};

class CSomBitmap {
 public:
  // Resource `id` of `module`; frames lie side by side, or stacked when `vertical`.
  CSomBitmap(HMODULE module, UINT id, int frames = 1, BitmapKind kind = BitmapKind::kPng,
             bool vertical = false);
  // An image file.
  CSomBitmap(std::wstring file, int frames = 1, BitmapKind kind = BitmapKind::kPng,
             bool vertical = false);
  // An icon, owned from now on, drawn at cx x cy.
  CSomBitmap(base::UniqueIcon icon, int cx, int cy);
  virtual ~CSomBitmap() = default;
  CSomBitmap(const CSomBitmap&) = delete;
  CSomBitmap& operator=(const CSomBitmap&) = delete;

  // The whole of frame `frame` scaled to cx x cy.
  virtual void DrawStretched(HDC dc, int x, int y, int cx, int cy, int frame);
  // Frame `frame` scaled to cx x FrameHeight().
  virtual void DrawWidth(HDC dc, int x, int y, int cx, int frame);
  // Frame `frame` at its own size.
  void DrawAt(HDC dc, int x, int y, int frame);

  // Loads the image unless it is loaded; false when it cannot be (every size is then 0).
  bool Load();
  // Lets go of the loaded image (not of an icon handed over), so that the next drawing
  // loads it again: the windows' scale changed.
  void Unload();

  // Sizes after loading (each loads first); all 0 when the image is missing.
  int FrameWidth();
  int FrameHeight();
  int Frames();
  // The loaded bitmap has 32 bits per pixel and is drawn with per-pixel alpha.
  bool HasAlpha();

 protected:
  // Frame n's top-left corner in the image.
  POINT FrameOrigin(int frame) const;
  // Copies (sx, sy, scx, scy) of the image to (x, y, cx, cy) of `dc`: AlphaBlend when the
  // image has alpha, else BitBlt or HALFTONE StretchBlt. Pieces with no area draw nothing.
  // Only inside a DrawScope.
  void Blit(HDC dc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy) const;

  // Loads the image and selects it into the shared memory DC for one drawing operation.
  class DrawScope {
   public:
    explicit DrawScope(CSomBitmap& bitmap);
    ~DrawScope();
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    explicit operator bool() const { return previous_ != nullptr; }

   private:
    HGDIOBJ previous_ = nullptr;
  };

  // A slicing length of the image at 100 % as it is in the loaded drawing.
  int AtLoadedScale(int length) const { return ScaleBy(length, loaded_scale_); }

  int frame_w_ = 0;
  int frame_h_ = 0;
  int loaded_scale_ = 100;  // the scale the loaded drawing was made at

 private:
  HMODULE module_ = nullptr;
  UINT id_ = 0;
  std::wstring file_;  // empty: resource `id_`
  base::UniqueBitmap bitmap_;
  base::UniqueIcon icon_;
  uint16_t frames_given_ = 1;  // as constructed
  uint16_t frames_ = 1;        // 0 after a failed load
  bool alpha_ = false;
  BitmapKind kind_ = BitmapKind::kPng;
  bool vertical_ = false;
};

// Fixed left and right caps, middle stretched: the frame's columns [0, cap_left) and
// [right_from, frame width) keep their size.
class CSomBitmapHorizen3Part : public CSomBitmap {
 public:
  CSomBitmapHorizen3Part(HMODULE module, UINT id, int cap_left, int right_from, int frames = 1,
                         BitmapKind kind = BitmapKind::kPng);

  // Three-part drawing; narrower than the caps, the right cap overlaps the left one.
  void DrawWidth(HDC dc, int x, int y, int cx, int frame) override;

 private:
  int cap_left_;
  int right_from_;
};

// Fixed corners, edges stretched in one direction, centre in both: columns [0, x1), [x1, x2)
// stretched, [x2, w); rows likewise with y1 and y2.
class CSomBitmap9Part : public CSomBitmap {
 public:
  CSomBitmap9Part(HMODULE module, UINT id, int x1, int x2, int y1, int y2, int frames = 1,
                  BitmapKind kind = BitmapKind::kPng);

  // Nine-part drawing; smaller than the fixed parts, the right column (bottom row) starts
  // where the stretched one would have ended and overlaps the fixed part before it.
  void DrawStretched(HDC dc, int x, int y, int cx, int cy, int frame) override;

  int x1() const { return x1_; }
  int x2() const { return x2_; }
  int y1() const { return y1_; }
  int y2() const { return y2_; }

 private:
  int x1_;
  int x2_;
  int y1_;
  int y2_;
};

}  // namespace toolkit
