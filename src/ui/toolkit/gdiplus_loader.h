// GDI+ reached at run time: the library is loaded on first use and its flat entries looked
// up, so the program imports nothing from it and starts where it is missing.
#pragma once

#include <windows.h>

#include <cstdint>

#include <objidl.h>

namespace toolkit {

// The few flat GDI+ entries the skin uses; opaque handles.
struct GdiplusApi {
  using Status = int;  // 0: Ok
  struct GpBitmap;
  struct StartupInput {
    uint32_t version = 1;
    void* debug_callback = nullptr;
    BOOL suppress_background_thread = FALSE;
    BOOL suppress_external_codecs = FALSE;
  };

  Status(WINAPI* Startup)(ULONG_PTR* token, const StartupInput* input, void* output) = nullptr;
  void(WINAPI* Shutdown)(ULONG_PTR token) = nullptr;
  Status(WINAPI* CreateBitmapFromStream)(IStream* stream, GpBitmap** bitmap) = nullptr;
  Status(WINAPI* CreateBitmapFromFile)(const wchar_t* file, GpBitmap** bitmap) = nullptr;
  Status(WINAPI* CreateHBITMAPFromBitmap)(GpBitmap* bitmap, HBITMAP* result,
                                          uint32_t background_argb) = nullptr;
  Status(WINAPI* DisposeImage)(GpBitmap* image) = nullptr;
};

// The entries, or null when "gdiplus.dll" or one of them is missing. The library stays
// loaded until the process ends.
const GdiplusApi* Gdiplus();

// GDI+ started for the life of the object (GdiplusStartup / GdiplusShutdown). Decoding needs
// one alive.
class ScopedGdiplus {
 public:
  ScopedGdiplus();
  ~ScopedGdiplus();
  ScopedGdiplus(const ScopedGdiplus&) = delete;
  ScopedGdiplus& operator=(const ScopedGdiplus&) = delete;
  bool ok() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace toolkit
