/*
 * Shows the offered languages as a popup menu and, when asked, paints its items. TrackLanguageMenu
 * stores each language's index twice, in the command id and in the item data. The id brings the
 * choice back to the owner window as WM_COMMAND, while the item data lets the measure and draw
 * functions look the name up again. Those two run while the menu is being tracked, when the owner
 * passes on the system's requests, and they must agree on font and spacing.
 */
#include "ui/screens/language_menu.h"

#include <algorithm>
#include <string>

#include "base/scoped_gdi.h"
#include "base/scoped_handle.h"
#include "data/lang_config.h"
#include "ui/toolkit/skin.h"

namespace ui {
namespace {

constexpr int kExtraHeight = 5;
// OBM_CHECK, the system's check-mark bitmap (the header names it only with OEMRESOURCE).
constexpr WORD kSystemCheckMark = 32760;

struct MenuColours {
  COLORREF highlight;
  COLORREF highlight_text;
};

// Read once per process, as the menu's look does not follow later changes of the scheme.
const MenuColours& Colours() {
  static const MenuColours colours{::GetSysColor(COLOR_HIGHLIGHT),
                                   ::GetSysColor(COLOR_HIGHLIGHTTEXT)};
  return colours;
}

struct MenuTraits {
  using pointer = HMENU;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::DestroyMenu(h); }
};
using UniqueMenu = base::UniqueHandle<MenuTraits>;

// The point where the menu opens, on a monitor.
POINT MenuOrigin(const RECT& anchor) {
  POINT origin{anchor.left, anchor.bottom};
  if (::MonitorFromPoint(origin, MONITOR_DEFAULTTONULL)) return origin;
  MONITORINFO info{sizeof(info)};
  if (::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST), &info)) {
    // Only x is held inside the work area, whose right edge is exclusive: with an area from 0 to
    // 1920, x = -40 becomes 0 and x = 2000 becomes 1919.
    origin.x = std::max(info.rcWork.left, std::min(origin.x, info.rcWork.right - 1));
  }
  return origin;
}

std::wstring ItemText(ULONG_PTR data) { return data::LangConfig().LanguageName(data); }

}  // namespace

void TrackLanguageMenu(HWND owner, const RECT& anchor, bool owner_drawn) {
  const data::CLangConfig& lang = data::LangConfig();
  // The menu belongs to no window, so the system would not free it; this owner destroys it after
  // TrackPopupMenu has returned.
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu.get()) return;
  for (size_t i = 0; i < lang.languages.size(); ++i) {
    const std::wstring name = lang.LanguageName(i);
    MENUITEMINFOW item{sizeof(item)};
    item.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
    item.fState = lang.languages[i] == lang.current ? MFS_CHECKED : MFS_UNCHECKED;
    item.wID = LanguageItemCommand(i);
    item.dwItemData = i;
    // The structure wants a writable pointer, but inserting only reads the text and copies it, so
    // the name may end with this pass of the loop.
    item.dwTypeData = const_cast<wchar_t*>(name.c_str());
    if (owner_drawn) {
      item.fMask |= MIIM_FTYPE;
      item.fType = MFT_OWNERDRAW;
    }
    ::InsertMenuItemW(menu.get(), static_cast<UINT>(i), TRUE, &item);
  }
  const POINT origin = MenuOrigin(anchor);
  ::TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON, origin.x, origin.y, 0, owner, nullptr);
}

bool MeasureLanguageItem(HWND owner, MEASUREITEMSTRUCT* item) {
  if (item->CtlType != ODT_MENU) return false;
  const std::wstring text = ItemText(item->itemData);
  base::WindowDC dc(owner);
  SIZE size{};
  base::ScopedSelectObject font(dc.get(), toolkit::Skin().Font(0));
  ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  // One check-mark width for the column left of the text, where DrawLanguageItem puts the mark,
  // and one as room on the right: a text of 60 with a mark of 15 gives 90.
  item->itemWidth = size.cx + 2 * ::GetSystemMetrics(SM_CXMENUCHECK);
  item->itemHeight = size.cy + kExtraHeight;
  return true;
}

bool DrawLanguageItem(const DRAWITEMSTRUCT* item) {
  if (item->CtlType != ODT_MENU) return false;
  HDC dc = item->hDC;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const COLORREF back = selected ? Colours().highlight : ::GetSysColor(COLOR_MENU);
  const COLORREF fore = selected ? Colours().highlight_text : ::GetSysColor(COLOR_MENUTEXT);
  // The whole item is filled first, which wipes the look it had before the selection moved; mark
  // and text go on top.
  base::UniqueBrush brush(::CreateSolidBrush(back));
  ::FillRect(dc, &item->rcItem, brush.get());

  const int check_width = ::GetSystemMetrics(SM_CXMENUCHECK);
  if (item->itemState & ODS_CHECKED) {
    base::UniqueBitmap check(::LoadBitmapW(nullptr, MAKEINTRESOURCEW(kSystemCheckMark)));
    BITMAP info{};
    if (check && ::GetObjectW(check.get(), sizeof(info), &info)) {
      base::UniqueMemoryDC memory(::CreateCompatibleDC(dc));
      base::ScopedSelectObject select(memory.get(), check.get());
      // Centres the mark vertically: an item 21 high and a mark 13 high give an offset of 4.
      // SRCAND then keeps the background wherever the mark's bitmap is white.
      const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - info.bmHeight) / 2;
      ::BitBlt(dc, item->rcItem.left, top, info.bmWidth, info.bmHeight, memory.get(), 0, 0,
               SRCAND);
    }
  }

  const std::wstring text = ItemText(item->itemData);
  RECT text_rect = item->rcItem;
  text_rect.left += check_width;
  base::ScopedSelectObject font(dc, toolkit::Skin().Font(0));
  // The device context is the menu's, so mode and colour are put back after the text is drawn.
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = ::SetTextColor(dc, fore);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, mode);
  return true;
}

}  // namespace ui
