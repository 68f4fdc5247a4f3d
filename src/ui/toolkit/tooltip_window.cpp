#include "ui/toolkit/tooltip_window.h"

#include <commctrl.h>

namespace toolkit {

// The full structure (with lpReserved) is what common controls 6 expect; the installer's
// manifest asks for them.
static_assert(sizeof(void*) != 4 || sizeof(TOOLINFOW) == 48, "32-bit TOOLINFOW is 48 bytes");

CSomToolTipAdpater::~CSomToolTipAdpater() { Destroy(); }

bool CSomToolTipAdpater::Create(HWND owner, HINSTANCE instance) {
  Destroy();
  instance_ = instance ? instance : ::GetModuleHandleW(nullptr);
  window_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance_, nullptr);
  if (!window_) return false;
  owner_ = owner;
  return true;
}

void CSomToolTipAdpater::Destroy() {
  // The owner's destruction takes the tooltip with it; the handle is then no window of
  // this class any more and must not be destroyed twice.
  if (window_ && ::IsWindow(window_) && ::GetWindow(window_, GW_OWNER) == owner_) {
    ::DestroyWindow(window_);
  }
  window_ = nullptr;
  owner_ = nullptr;
}

void CSomToolTipAdpater::Activate(bool active) {
  if (window_) ::SendMessageW(window_, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void CSomToolTipAdpater::RelayEvent(const MSG& msg) {
  if (!window_) return;
  MSG copy = msg;
  ::SendMessageW(window_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

TOOLINFOW CSomToolTipAdpater::ToolInfo(UINT tool_id) const {
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = 0;
  info.hwnd = owner_;
  info.uId = tool_id;
  info.hinst = instance_;
  info.lpszText = LPSTR_TEXTCALLBACKW;
  info.lParam = 0;
  return info;
}

void CSomToolTipAdpater::AddTool(UINT tool_id, const RECT& rect) {
  if (!window_) return;
  TOOLINFOW info = ToolInfo(tool_id);
  info.rect = rect;
  ::SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CSomToolTipAdpater::RemoveTool(UINT tool_id) {
  if (!window_) return;
  TOOLINFOW info = ToolInfo(tool_id);
  ::SendMessageW(window_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace toolkit
