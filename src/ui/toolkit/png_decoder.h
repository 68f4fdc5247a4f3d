// Image decoding through GDI+ (which must be started, see gdiplus_loader.h) into 32-bit
// GDI bitmaps with premultiplied alpha.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_gdi.h"

namespace toolkit {

// Resource `id` of type "PNG" in `module`, on a fully transparent background. Null when the
// resource is missing or does not decode.
base::UniqueBitmap DecodePngResource(HMODULE module, UINT id, const wchar_t* type = L"PNG");

// An image file in any format GDI+ reads, on background 0x00FFFFFF. Null on failure.
base::UniqueBitmap DecodeImageFile(const std::wstring& file);

}  // namespace toolkit
