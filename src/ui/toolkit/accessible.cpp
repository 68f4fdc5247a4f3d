#include "ui/toolkit/accessible.h"

#include <oleauto.h>

#include <algorithm>

#include "base/system_library.h"
#include "ui/toolkit/som_wnd.h"
#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {
namespace {

// oleacc.dll is no KnownDLL: it is taken from System32 by its full path, never from the
// program's folder, and only when a screen reader first asks.
HRESULT CreateStandardClient(HWND window, IAccessible** out) {
  using Create = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
  auto create = base::SystemFunction<Create>(L"oleacc.dll", "CreateStdAccessibleObject");
  if (!create) return E_NOTIMPL;
  return create(window, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(out));
}

HRESULT Text(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

void SetLong(VARIANT* out, long value) {
  ::VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
}


// The controls of `manager` in reading order: top to bottom, then left to right.
std::vector<CSomWnd*> ReadingOrder(const CSomWndManager& manager) {
  std::vector<CSomWnd*> order = manager.controls();
  std::stable_sort(order.begin(), order.end(), [](const CSomWnd* a, const CSomWnd* b) {
    if (a->rect().top != b->rect().top) return a->rect().top < b->rect().top;
    return a->rect().left < b->rect().left;
  });
  return order;
}

}  // namespace

std::vector<AccessibleChild> AccessibleChildren(const CSomWndManager& manager) {
  std::vector<AccessibleChild> children;
  const CSomWndManager& keeper = manager.focus_keeper();
  for (CSomWnd* control : ReadingOrder(manager)) {
    if (!control->IsVisible()) continue;
    std::vector<AccessibleItem> items;
    control->DescribeAccessible(&items);
    for (size_t i = 0; i < items.size(); ++i) {
      AccessibleChild child{control, static_cast<int>(i), items[i]};
      AccessibleItem& item = child.item;
      if (!control->IsEnabled()) item.state |= STATE_SYSTEM_UNAVAILABLE;
      if (item.stop >= 0 && control->IsEnabled()) {
        item.state |= STATE_SYSTEM_FOCUSABLE;
        if (keeper.focused() == control && keeper.focused_stop() == item.stop)
          item.state |= STATE_SYSTEM_FOCUSED;
      }
      children.push_back(child);
    }
  }
  return children;
}

long AccessibleChildId(const CSomWndManager& manager, const CSomWnd* control, int stop) {
  const std::vector<AccessibleChild> children = AccessibleChildren(manager);
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].control == control && children[i].item.stop == stop)
      return static_cast<long>(i + 1);
  }
  return 0;
}

long AccessibleChildIdOf(const CSomWndManager& manager, const CSomWnd* control) {
  const std::vector<AccessibleChild> children = AccessibleChildren(manager);
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].control == control) return static_cast<long>(i + 1);
  }
  return 0;
}

LRESULT AccessibleResult(WPARAM wparam, IAccessible* tree) {
  using Result = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
  auto result = base::SystemFunction<Result>(L"oleacc.dll", "LresultFromObject");
  return result ? result(IID_IAccessible, wparam, tree) : 0;
}

UINT AccessibleActionMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"BrightwallAccessibleAction");
  return message;
}

std::wstring SystemCloseText(HWND window) {
  HMENU menu = window ? ::GetSystemMenu(window, FALSE) : nullptr;
  wchar_t text[128] = {};
  if (!menu || ::GetMenuStringW(menu, SC_CLOSE, text, 128, MF_BYCOMMAND) <= 0) return {};
  std::wstring name;
  for (const wchar_t* c = text; *c && *c != L'\t'; ++c) {
    if (*c != L'&') name += *c;
  }
  return name;
}

CAccessibleWindow::CAccessibleWindow(CSomWndManager* manager)
    : manager_(manager), window_(manager ? manager->host() : nullptr) {}

CAccessibleWindow::~CAccessibleWindow() = default;

void CAccessibleWindow::Disconnect() {
  manager_ = nullptr;
  window_ = nullptr;
  standard_.reset();
}

IAccessible* CAccessibleWindow::Window() {
  if (!standard_ && window_) {
    CreateStandardClient(window_, standard_.put());
  }
  return standard_.get();
}

bool CAccessibleWindow::Find(const VARIANT& child, AccessibleChild* found, HRESULT* error) const {
  *error = S_OK;
  if (!manager_) {
    *error = RPC_E_DISCONNECTED;
    return false;
  }
  if (child.vt != VT_I4) {
    *error = E_INVALIDARG;
    return false;
  }
  if (child.lVal == CHILDID_SELF) return false;
  const std::vector<AccessibleChild> children = AccessibleChildren(*manager_);
  if (child.lVal < 1 || static_cast<size_t>(child.lVal) > children.size()) {
    *error = E_INVALIDARG;
    return false;
  }
  *found = children[static_cast<size_t>(child.lVal - 1)];
  return true;
}

// --- IDispatch: names only through IAccessible ---------------------------------------------

HRESULT CAccessibleWindow::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT CAccessibleWindow::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
HRESULT CAccessibleWindow::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}
HRESULT CAccessibleWindow::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                  UINT*) {
  return E_NOTIMPL;
}

// --- IAccessible ------------------------------------------------------------------------------

HRESULT CAccessibleWindow::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  IAccessible* window = Window();
  return window ? window->get_accParent(parent) : RPC_E_DISCONNECTED;
}

HRESULT CAccessibleWindow::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  if (!manager_) return RPC_E_DISCONNECTED;
  *count = static_cast<long>(AccessibleChildren(*manager_).size());
  return S_OK;
}

HRESULT CAccessibleWindow::get_accChild(VARIANT child, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  AccessibleChild found;
  HRESULT error;
  if (!Find(child, &found, &error)) return FAILED(error) ? error : E_INVALIDARG;
  return S_FALSE;  // a simple element: the parent answers for it
}

HRESULT CAccessibleWindow::get_accName(VARIANT child, BSTR* name) {
  AccessibleChild found;
  HRESULT error;
  if (Find(child, &found, &error)) return Text(found.item.name, name);
  if (FAILED(error)) return error;
  IAccessible* window = Window();
  return window ? window->get_accName(child, name) : RPC_E_DISCONNECTED;
}

HRESULT CAccessibleWindow::get_accValue(VARIANT child, BSTR* value) {
  AccessibleChild found;
  HRESULT error;
  if (Find(child, &found, &error)) return Text(found.item.value, value);
  if (FAILED(error)) return error;
  return Text(L"", value);
}

HRESULT CAccessibleWindow::get_accDescription(VARIANT, BSTR* description) {
  return Text(L"", description);
}

HRESULT CAccessibleWindow::get_accRole(VARIANT child, VARIANT* role) {
  if (!role) return E_POINTER;
  AccessibleChild found;
  HRESULT error;
  if (Find(child, &found, &error)) {
    SetLong(role, found.item.role);
    return S_OK;
  }
  if (FAILED(error)) return error;
  IAccessible* window = Window();
  return window ? window->get_accRole(child, role) : RPC_E_DISCONNECTED;
}

HRESULT CAccessibleWindow::get_accState(VARIANT child, VARIANT* state) {
  if (!state) return E_POINTER;
  AccessibleChild found;
  HRESULT error;
  if (Find(child, &found, &error)) {
    SetLong(state, found.item.state);
    return S_OK;
  }
  if (FAILED(error)) return error;
  IAccessible* window = Window();
  return window ? window->get_accState(child, state) : RPC_E_DISCONNECTED;
}

HRESULT CAccessibleWindow::get_accHelp(VARIANT, BSTR* help) { return Text(L"", help); }

HRESULT CAccessibleWindow::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  return S_FALSE;
}

HRESULT CAccessibleWindow::get_accKeyboardShortcut(VARIANT, BSTR* shortcut) {
  return Text(L"", shortcut);
}

HRESULT CAccessibleWindow::get_accFocus(VARIANT* child) {
  if (!child) return E_POINTER;
  ::VariantInit(child);
  if (!manager_) return RPC_E_DISCONNECTED;
  const CSomWndManager& keeper = manager_->focus_keeper();
  if (::GetFocus() != keeper.host()) return S_FALSE;
  const long id = AccessibleChildId(*manager_, keeper.focused(), keeper.focused_stop());
  if (id) {
    SetLong(child, id);
  } else if (keeper.host() == window_) {
    SetLong(child, CHILDID_SELF);
  } else {
    return S_FALSE;
  }
  return S_OK;
}

HRESULT CAccessibleWindow::get_accSelection(VARIANT* children) {
  if (!children) return E_POINTER;
  ::VariantInit(children);
  return S_FALSE;
}

HRESULT CAccessibleWindow::get_accDefaultAction(VARIANT child, BSTR* action) {
  AccessibleChild found;
  HRESULT error;
  if (Find(child, &found, &error)) return Text(found.item.default_action, action);
  if (FAILED(error)) return error;
  return Text(L"", action);
}

HRESULT CAccessibleWindow::accSelect(long flags, VARIANT child) {
  AccessibleChild found;
  HRESULT error;
  if (!Find(child, &found, &error)) return FAILED(error) ? error : S_FALSE;
  if (!(flags & SELFLAG_TAKEFOCUS) || found.item.stop < 0 || !found.control->IsEnabled())
    return S_FALSE;
  CSomWndManager& keeper = manager_->focus_keeper();
  if (keeper.host()) ::SetFocus(keeper.host());
  keeper.SetFocus(found.control, found.item.stop);
  return S_OK;
}

HRESULT CAccessibleWindow::accLocation(long* left, long* top, long* width, long* height,
                                       VARIANT child) {
  if (!left || !top || !width || !height) return E_POINTER;
  AccessibleChild found;
  HRESULT error;
  if (!Find(child, &found, &error)) {
    if (FAILED(error)) return error;
    IAccessible* window = Window();
    return window ? window->accLocation(left, top, width, height, child) : RPC_E_DISCONNECTED;
  }
  RECT rect = found.item.rect;
  ::OffsetRect(&rect, found.control->rect().left, found.control->rect().top);
  ::MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  *left = rect.left;
  *top = rect.top;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return S_OK;
}

HRESULT CAccessibleWindow::accNavigate(long direction, VARIANT start, VARIANT* end) {
  if (!end) return E_POINTER;
  ::VariantInit(end);
  if (!manager_) return RPC_E_DISCONNECTED;
  const long count = static_cast<long>(AccessibleChildren(*manager_).size());
  if (start.vt != VT_I4) return E_INVALIDARG;
  long to = 0;
  if (start.lVal == CHILDID_SELF) {
    if (direction == NAVDIR_FIRSTCHILD) to = 1;
    if (direction == NAVDIR_LASTCHILD) to = count;
    if (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD) {
      IAccessible* window = Window();
      return window ? window->accNavigate(direction, start, end) : RPC_E_DISCONNECTED;
    }
  } else if (start.lVal < 1 || start.lVal > count) {
    return E_INVALIDARG;
  } else if (direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT) {
    to = start.lVal + 1;
  } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_UP ||
             direction == NAVDIR_LEFT) {
    to = start.lVal - 1;
  }
  if (to < 1 || to > count) return S_FALSE;
  SetLong(end, to);
  return S_OK;
}

HRESULT CAccessibleWindow::accHitTest(long left, long top, VARIANT* child) {
  if (!child) return E_POINTER;
  ::VariantInit(child);
  if (!manager_) return RPC_E_DISCONNECTED;
  POINT pt{left, top};
  ::ScreenToClient(window_, &pt);
  const std::vector<AccessibleChild> children = AccessibleChildren(*manager_);
  // The innermost item first: a link before the line that holds it.
  for (size_t i = children.size(); i-- > 0;) {
    RECT rect = children[i].item.rect;
    ::OffsetRect(&rect, children[i].control->rect().left, children[i].control->rect().top);
    if (::PtInRect(&rect, pt)) {
      SetLong(child, static_cast<long>(i + 1));
      return S_OK;
    }
  }
  RECT client{};
  ::GetClientRect(window_, &client);
  if (!::PtInRect(&client, pt)) return S_FALSE;
  SetLong(child, CHILDID_SELF);
  return S_OK;
}

HRESULT CAccessibleWindow::accDoDefaultAction(VARIANT child) {
  AccessibleChild found;
  HRESULT error;
  if (!Find(child, &found, &error)) return FAILED(error) ? error : DISP_E_MEMBERNOTFOUND;
  if (found.item.default_action.empty()) return DISP_E_MEMBERNOTFOUND;
  if (!found.control->IsEnabled()) return E_FAIL;
  // Later, from the window's loop: the action may open a modal box.
  ::PostMessageW(window_, AccessibleActionMessage(), static_cast<WPARAM>(child.lVal), 0);
  return S_OK;
}

HRESULT CAccessibleWindow::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT CAccessibleWindow::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace toolkit
