/*
 * Looks up the GDI+ entries once per process and hands out the table only if it is complete, so a
 * caller tests one pointer instead of each entry. ScopedGdiplus starts GDI+ through that table and
 * shuts it down with the same token; it stays inert when the table is missing or the start fails.
 */
#include "ui/toolkit/gdiplus_loader.h"

#include "base/system_library.h"

namespace toolkit {
namespace {

template <typename F>
bool Resolve(HMODULE library, const char* name, F* entry) {
  *entry = reinterpret_cast<F>(::GetProcAddress(library, name));
  return *entry != nullptr;
}

GdiplusApi LoadApi(bool* complete) {
  GdiplusApi api;
  // Kept loaded: bitmaps decoded through it may be converted until the process ends.
  HMODULE library = base::SystemLibrary(L"gdiplus.dll");
  *complete = library && Resolve(library, "GdiplusStartup", &api.Startup) &&
              Resolve(library, "GdiplusShutdown", &api.Shutdown) &&
              Resolve(library, "GdipCreateBitmapFromStream", &api.CreateBitmapFromStream) &&
              Resolve(library, "GdipCreateBitmapFromFile", &api.CreateBitmapFromFile) &&
              Resolve(library, "GdipCreateHBITMAPFromBitmap", &api.CreateHBITMAPFromBitmap) &&
              Resolve(library, "GdipDisposeImage", &api.DisposeImage);
  return api;
}

}  // namespace

const GdiplusApi* Gdiplus() {
  static bool complete = false;
  // Initialising this static runs LoadApi once while other threads wait, so complete is settled
  // before it is read.
  static const GdiplusApi api = LoadApi(&complete);
  return complete ? &api : nullptr;
}

ScopedGdiplus::ScopedGdiplus() {
  const GdiplusApi* api = Gdiplus();
  if (!api) return;
  GdiplusApi::StartupInput input;
  ULONG_PTR token = 0;
  if (api->Startup(&token, &input, nullptr) == 0) token_ = token;
}

ScopedGdiplus::~ScopedGdiplus() {
  // A non-zero token means the table was found, so Gdiplus() is not null here.
  if (token_) Gdiplus()->Shutdown(token_);
}

}  // namespace toolkit
