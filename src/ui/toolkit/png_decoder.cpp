#include "ui/toolkit/png_decoder.h"

#include <cstring>

#include "base/com_ptr.h"
#include "ui/toolkit/gdiplus_loader.h"

namespace toolkit {
namespace {

// Converts and disposes of a GDI+ bitmap.
base::UniqueBitmap ToGdiBitmap(const GdiplusApi& api, GdiplusApi::GpBitmap* image,
                               uint32_t background) {
  HBITMAP converted = nullptr;
  const bool ok = api.CreateHBITMAPFromBitmap(image, &converted, background) == 0;
  // Disposed of whether or not the conversion worked, since the callers give up the image here.
  api.DisposeImage(image);
  return base::UniqueBitmap(ok ? converted : nullptr);
}

}  // namespace

base::UniqueBitmap DecodePngResource(HMODULE module, UINT id, const wchar_t* type) {
  const GdiplusApi* api = Gdiplus();
  if (!api) return {};
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return {};
  const DWORD size = ::SizeofResource(module, found);
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return {};

  // The stream reads a private copy in global memory, which it does not free itself.
  base::UniqueGlobalMemory block(::GlobalAlloc(GMEM_MOVEABLE, size));
  if (!block) return {};
  void* copy = ::GlobalLock(block.get());
  if (!copy) return {};
  std::memcpy(copy, bytes, size);
  ::GlobalUnlock(block.get());

  base::ComPtr<IStream> stream;
  if (FAILED(::CreateStreamOnHGlobal(block.get(), FALSE, stream.put()))) return {};
  GdiplusApi::GpBitmap* image = nullptr;
  if (api->CreateBitmapFromStream(stream.get(), &image) != 0 || !image) return {};
  return ToGdiBitmap(*api, image, 0);
}

base::UniqueBitmap DecodeImageFile(const std::wstring& file) {
  const GdiplusApi* api = Gdiplus();
  if (!api) return {};
  GdiplusApi::GpBitmap* image = nullptr;
  if (api->CreateBitmapFromFile(file.c_str(), &image) != 0 || !image) return {};
  return ToGdiBitmap(*api, image, 0x00FFFFFF);
}

}  // namespace toolkit
