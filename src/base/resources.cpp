#include "base/resources.h"

namespace base {

ResourceView FindResourceBytes(const wchar_t* type, int id, HMODULE module) {
  ResourceView view;
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!info) return view;
  HGLOBAL loaded = ::LoadResource(module, info);
  if (!loaded) return view;
  view.data = static_cast<const unsigned char*>(::LockResource(loaded));
  view.size = view.data ? ::SizeofResource(module, info) : 0;
  return view;
}

}  // namespace base
