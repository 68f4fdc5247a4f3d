/*
 * Registers window classes that all share WindowBase::WindowProc, filling unset fields of the
 * description with defaults. Asking again for a registered name succeeds without changing the
 * class, so the first description wins.
 */
#include "ui/toolkit/window_class.h"

#include "ui/toolkit/window_base.h"

namespace toolkit {

bool RegisterWindowClass(const WindowClassDesc& desc) {
  HINSTANCE instance = desc.instance ? desc.instance : ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExW(instance, desc.name, &existing)) return true;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = desc.style;
  wc.lpfnWndProc = &WindowBase::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = desc.icon;
  wc.hIconSm = desc.small_icon;
  wc.hCursor = desc.cursor ? desc.cursor : ::LoadCursorW(nullptr, IDC_ARROW);
  // Windows accepts a system colour index plus one in place of a brush handle.
  wc.hbrBackground =
      desc.background ? desc.background : reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = desc.name;
  // Another thread may register the name between the lookup and this call; that also counts as
  // success.
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterFrameClass(const wchar_t* name, HINSTANCE instance) {
  WindowClassDesc desc;
  desc.name = name;
  desc.instance = instance;
  return RegisterWindowClass(desc);
}

}  // namespace toolkit
