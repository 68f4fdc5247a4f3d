// A library the installer writes from its own resource and then loads: between the write
// and the load nobody may put another file in its place.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "base/scoped_handle.h"

namespace data {

// Opens `path` for reading with write and delete sharing refused (a handle that someone
// holds for writing makes this fail, and while the handle lives the file can be neither
// changed, replaced, renamed nor deleted; the loader's own read-only opening still works)
// and checks that its bytes are what the resource `data` gives: the unpacked bytes of a
// sound container (by its digest), else the resource bytes themselves. An invalid handle
// when the file cannot be opened so or holds anything else.
base::UniqueFileHandle PinWrittenResource(const void* data, size_t size, const std::wstring& path);

// Writes resource `id` of type `type` from `module` (null: the executable) to `path`
// (WriteResourceToFile) and pins it as above. Keep the handle until the library is loaded.
base::UniqueFileHandle WriteAndPinResource(const wchar_t* type, int id, const std::wstring& path,
                                           HMODULE module = nullptr);

}  // namespace data
