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

}  // namespace base
