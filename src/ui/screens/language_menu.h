// The main window's language menu: a popup of the offered languages under the drop-down,
// the current one checked. On Windows XP its items are drawn by the window (in the skin's
// font, so that every language's name shows); the menu's item data is the language index.
#pragma once

#include <windows.h>

#include <cstddef>

namespace ui {

// The command of the first language's item; the others follow in the offered order.
constexpr UINT kFirstLanguageCommand = 10000;

// The command of the item of language `index`.
constexpr UINT LanguageItemCommand(size_t index) {
  return kFirstLanguageCommand + static_cast<UINT>(index);
}

// Builds the menu of the offered languages, tracks it at the bottom-left corner of
// `anchor` (screen coordinates; moved onto the nearest monitor when off every screen) and
// destroys it. The chosen item arrives at `owner` as WM_COMMAND.
void TrackLanguageMenu(HWND owner, const RECT& anchor, bool owner_drawn);

// WM_MEASUREITEM and WM_DRAWITEM of the owner-drawn items; false for anything else.
bool MeasureLanguageItem(HWND owner, MEASUREITEMSTRUCT* item);
bool DrawLanguageItem(const DRAWITEMSTRUCT* item);

}  // namespace ui
