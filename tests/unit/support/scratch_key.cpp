#include "support/scratch_key.h"

#include <utility>

namespace testing_support {

ScratchKey::ScratchKey(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) {
  Remove();
}

ScratchKey::~ScratchKey() { Remove(); }

base::RegKey ScratchKey::Create(base::RegView view) const {
  base::RegKey key;
  key.Create(root_, path_, KEY_ALL_ACCESS, view);
  return key;
}

void ScratchKey::Remove() const { DeleteKeyTree(root_, path_); }

void DeleteKeyTree(HKEY root, const std::wstring& path, base::RegView view) {
  if (path.empty()) return;  // never the root itself
  base::RegKey key;
  if (key.Open(root, path, KEY_READ, view) != ERROR_SUCCESS) return;
  for (const std::wstring& sub : key.SubKeyNames()) DeleteKeyTree(root, path + L"\\" + sub, view);
  key = base::RegKey();
  ::RegDeleteKeyExW(root, path.c_str(), static_cast<REGSAM>(view), 0);
}

void DeleteKeyTree(HKEY root, const std::wstring& path) {
  DeleteKeyTree(root, path, base::RegView::k32);
  DeleteKeyTree(root, path, base::RegView::k64);
}

}  // namespace testing_support
