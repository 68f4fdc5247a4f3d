// Owners for GDI objects, device contexts, icons and global memory, and scoped DC state.
#pragma once

#include <windows.h>

#include "base/scoped_handle.h"

namespace base {

// A GDI object of one type (HBITMAP, HFONT, HBRUSH, HRGN), released with DeleteObject.
template <typename T>
struct TypedGdiObjectTraits {
  using pointer = T;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::DeleteObject(h); }
};

struct MemoryDCTraits {  // CreateCompatibleDC
  using pointer = HDC;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::DeleteDC(h); }
};

struct IconTraits {
  using pointer = HICON;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::DestroyIcon(h); }
};

struct GlobalMemoryTraits {  // GlobalAlloc
  using pointer = HGLOBAL;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::GlobalFree(h); }
};

using UniqueBitmap = UniqueHandle<TypedGdiObjectTraits<HBITMAP>>;
using UniqueFont = UniqueHandle<TypedGdiObjectTraits<HFONT>>;
using UniqueBrush = UniqueHandle<TypedGdiObjectTraits<HBRUSH>>;
using UniqueRegion = UniqueHandle<TypedGdiObjectTraits<HRGN>>;
using UniqueMemoryDC = UniqueHandle<MemoryDCTraits>;
using UniqueIcon = UniqueHandle<IconTraits>;
using UniqueGlobalMemory = UniqueHandle<GlobalMemoryTraits>;

// The DC of a window's client area (GetDC), given back with ReleaseDC.
class WindowDC {
 public:
  explicit WindowDC(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  ~WindowDC() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const noexcept { return dc_; }
  explicit operator bool() const noexcept { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC and puts the previous one back at the end of the scope.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) noexcept
      : dc_(dc), previous_(object ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelectObject() {
    if (previous_) ::SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Saves the whole state of a DC (origin, clip region, selections) and restores it.
class ScopedSaveDC {
 public:
  explicit ScopedSaveDC(HDC dc) noexcept : dc_(dc), saved_(::SaveDC(dc)) {}
  ~ScopedSaveDC() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }
  ScopedSaveDC(const ScopedSaveDC&) = delete;
  ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace base
