#include "ui/toolkit/window_class.h"

#include "ui/toolkit/window_base.h"

namespace toolkit {

bool RegisterWindowClass(const WindowClassSpec& spec) {
  HINSTANCE instance = spec.instance ? spec.instance : ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExW(instance, spec.name, &existing)) return true;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = spec.style;
  wc.lpfnWndProc = &WindowBase::WindowProc;
  wc.hInstance = instance;
  wc.hIcon = spec.icon;
  wc.hIconSm = spec.small_icon;
  wc.hCursor = spec.cursor ? spec.cursor : ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground =
      spec.background ? spec.background : reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = spec.name;
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterFrameClass(const wchar_t* name, HINSTANCE instance) {
  WindowClassSpec spec;
  spec.name = name;
  spec.instance = instance;
  return RegisterWindowClass(spec);
}

}  // namespace toolkit
