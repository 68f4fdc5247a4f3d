// A registry key that belongs to one test. Whatever lies at its path is removed, with
// everything below it and in both views, when the object is made and again when it goes.
#pragma once

#include <windows.h>

#include <string>

#include "base/registry.h"

namespace testing_support {

class ScratchKey {
 public:
  ScratchKey(HKEY root, std::wstring path);
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  // The key, created when missing, open with all access in `view`.
  base::RegKey Create(base::RegView view = base::RegView::k32) const;
  // Removes it now, as between the cases of one test.
  void Remove() const;
  const std::wstring& path() const { return path_; }

 private:
  HKEY root_;
  std::wstring path_;
};

// Removes the key at `path` below `root` with everything below it, in `view`.
void DeleteKeyTree(HKEY root, const std::wstring& path, base::RegView view);
// The same in both views.
void DeleteKeyTree(HKEY root, const std::wstring& path);

}  // namespace testing_support
