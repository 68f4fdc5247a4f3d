// Read-only views of the program's own embedded resources.
#pragma once

#include <windows.h>

#include <cstddef>

namespace base {

// The bytes of a resource stay mapped for the life of the module; the view does not own them.
struct ResourceView {
  const unsigned char* data = nullptr;
  size_t size = 0;
  bool found() const { return data != nullptr; }
};

// Finds resource `id` of the string type `type` (for example L"FILE") in `module`
// (null: the executable). An absent resource gives an empty view.
ResourceView FindResourceBytes(const wchar_t* type, int id, HMODULE module = nullptr);

// Where a resource's bytes lie in its module's file, so that a large resource can be read
// from the file in pieces instead of through the image (whose touched pages stay resident).
struct FileRange {
  unsigned long offset = 0;
  unsigned long size = 0;
};

// The file range of `view`, a resource of `module` (null: the executable), found through
// the section that holds it; false for a module mapped as a data file or bytes that lie
// outside every section's raw data.
bool ResourceFileRange(HMODULE module, const ResourceView& view, FileRange* range);

}  // namespace base
