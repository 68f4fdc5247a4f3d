/*
 * Ties a window or dialog to the C++ object that answers its messages, through a pointer kept in a
 * window slot. A creating call puts the object in g_pending, the first message makes Find store it
 * in the slot, and later messages read it from there. Dispatch runs the object's HandleMessage and
 * breaks the link at WM_NCDESTROY. WindowBase and DialogBase differ in the slot they use and in
 * how they report an unhandled message. Creation must run on the thread that set g_pending,
 * because the variable is thread-local.
 */
#include "ui/toolkit/window_base.h"

namespace toolkit {
namespace {

// The object whose window is being created on this thread. A window gets messages
// (WM_GETMINMAXINFO, WM_NCCREATE, WM_SETFONT for dialogs) before any creation parameter
// could reach it, so the link is made by the first message of all.
thread_local MessageTarget* g_pending = nullptr;

// Messages whose dialog-procedure answer is the value itself rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
  switch (msg) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

MessageTarget::PendingLink::PendingLink(MessageTarget* target) { g_pending = target; }

// Covers a creation that failed before any message arrived; otherwise the stale pointer would be
// linked to the next window that asks Find.
MessageTarget::PendingLink::~PendingLink() { g_pending = nullptr; }

MessageTarget* MessageTarget::Find(HWND window, int slot) {
  auto* target = reinterpret_cast<MessageTarget*>(::GetWindowLongPtrW(window, slot));
  if (target || !g_pending) return target;
  target = g_pending;
  // Emptied at once, so that a child window created while this message is handled cannot be linked
  // to the same object.
  g_pending = nullptr;
  target->hwnd_ = window;
  ::SetWindowLongPtrW(window, slot, reinterpret_cast<LONG_PTR>(target));
  return target;
}

HWND MessageTarget::KeepIfLinked(HWND window) {
  if (!window || hwnd_ == window) return window;
  // A window whose procedure never reached this object (a class of another procedure)
  // would answer to nobody.
  ::DestroyWindow(window);
  return nullptr;
}

bool MessageTarget::Dispatch(HWND window, int slot, UINT msg, WPARAM wparam, LPARAM lparam,
                             LRESULT& result) {
  // For a message other than WM_NCDESTROY, the object's answer goes straight back to the window or
  // dialog procedure.
  bool handled = HandleMessage(msg, wparam, lparam, result);
  if (msg != WM_NCDESTROY) return handled;
  if (!handled) {
    // The default processing must see the window before the object lets go of it.
    result = slot == GWLP_USERDATA ? ::DefWindowProcW(window, msg, wparam, lparam) : 0;
    handled = slot == GWLP_USERDATA;
  }
  ::SetWindowLongPtrW(window, slot, 0);
  hwnd_ = nullptr;
  // The object may delete itself in this call, so only locals may be used afterwards. hwnd_ is
  // already null, which keeps a destructor run from here from destroying the window again.
  OnFinalMessage(window);
  return handled;
}

// --- WindowBase ---------------------------------------------------------------------

WindowBase::~WindowBase() {
  // The derived part of the object is gone by now, so the messages sent by DestroyWindow must not
  // reach HandleMessage; a zero slot sends them to DefWindowProcW.
  if (HWND window = hwnd()) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
  }
}

HWND WindowBase::Create(const wchar_t* class_name, HWND owner, const RECT* rect,
                        const wchar_t* caption, DWORD style, DWORD ex_style,
                        HINSTANCE instance) {
  // One object serves one window at a time; a second call fails and leaves the first window alone.
  if (hwnd()) return nullptr;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  if (rect) {
    // CreateWindowExW wants a size, not corners: {100, 50, 500, 350} becomes position 100, 50 and
    // size 400 by 300.
    x = rect->left;
    y = rect->top;
    cx = rect->right - rect->left;
    cy = rect->bottom - rect->top;
  }
  PendingLink link(this);
  HWND window = ::CreateWindowExW(ex_style, class_name, caption ? caption : L"", style, x, y,
                                  cx, cy, owner, nullptr,
                                  instance ? instance : ::GetModuleHandleW(nullptr), nullptr);
  return KeepIfLinked(window);
}

BOOL WindowBase::DestroyWindow() { return hwnd() ? ::DestroyWindow(hwnd()) : FALSE; }

// Reads the slot without consulting g_pending, so a lookup never links anything. The cast holds
// only for windows whose GWLP_USERDATA was filled by this mechanism; an unlinked one gives null.
WindowBase* WindowBase::FromHandle(HWND window) {
  return static_cast<WindowBase*>(
      reinterpret_cast<MessageTarget*>(::GetWindowLongPtrW(window, GWLP_USERDATA)));
}

LRESULT CALLBACK WindowBase::WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  MessageTarget* target = Find(window, GWLP_USERDATA);
  if (!target) return ::DefWindowProcW(window, msg, wparam, lparam);
  LRESULT result = 0;
  if (static_cast<WindowBase*>(target)->Dispatch(window, GWLP_USERDATA, msg, wparam, lparam,
                                                  result)) {
    return result;
  }
  return ::DefWindowProcW(window, msg, wparam, lparam);
}

// --- DialogBase ---------------------------------------------------------------------

DialogBase::~DialogBase() {
  if (HWND window = hwnd()) {
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    ::DestroyWindow(window);
  }
}

INT_PTR DialogBase::RunModal(const DLGTEMPLATE* dialog_template, HWND parent,
                             LPARAM init_param) {
  if (hwnd()) return -1;
  init_param_ = init_param;
  // Lives through the whole modal loop, but Find empties the slot at the first message, so windows
  // opened from the dialog can use it for themselves.
  PendingLink link(this);
  return ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog_template, parent,
                                   &DialogBase::DialogProc, init_param);
}

HWND DialogBase::CreateModeless(const DLGTEMPLATE* dialog_template, HWND parent,
                                LPARAM init_param) {
  if (hwnd()) return nullptr;
  init_param_ = init_param;
  PendingLink link(this);
  HWND window = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog_template,
                                             parent, &DialogBase::DialogProc, init_param);
  return KeepIfLinked(window);
}

bool DialogBase::EndDialog(INT_PTR code) { return hwnd() && ::EndDialog(hwnd(), code); }

DialogBase* DialogBase::FromHandle(HWND window) {
  return static_cast<DialogBase*>(
      reinterpret_cast<MessageTarget*>(::GetWindowLongPtrW(window, DWLP_USER)));
}

INT_PTR CALLBACK DialogBase::DialogProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  MessageTarget* target = Find(window, DWLP_USER);
  if (!target) return FALSE;
  LRESULT result = 0;
  if (!static_cast<DialogBase*>(target)->Dispatch(window, DWLP_USER, msg, wparam, lparam,
                                                   result)) {
    return FALSE;
  }
  if (AnswersDirectly(msg)) return static_cast<INT_PTR>(result);
  // The dialog manager takes most answers from DWLP_MSGRESULT: a result of 5 for WM_NOTIFY is
  // stored there and TRUE is returned, while the brush for WM_CTLCOLORSTATIC is itself the return
  // value.
  if (msg != WM_NCDESTROY) ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

}  // namespace toolkit
