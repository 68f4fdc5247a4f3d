// What a windowless control tells a screen reader: one or more items, each a child of its
// host window's accessibility tree (accessible.h), with the role, name, value, state and
// default action of IAccessible.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace toolkit {

// The default actions' names, as Windows' own controls give them.
inline constexpr wchar_t kPressAction[] = L"Press";
inline constexpr wchar_t kCheckAction[] = L"Check";
inline constexpr wchar_t kUncheckAction[] = L"Uncheck";
inline constexpr wchar_t kJumpAction[] = L"Jump";
inline constexpr wchar_t kOpenAction[] = L"Open";

struct AccessibleItem {
  long role = ROLE_SYSTEM_STATICTEXT;
  std::wstring name;
  std::wstring value;
  std::wstring default_action;  // empty: the item does nothing
  long state = 0;               // STATE_SYSTEM_*
  RECT rect{};                  // relative to the control
  int stop = -1;                // the focus stop it is, or -1
};

}  // namespace toolkit
