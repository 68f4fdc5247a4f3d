// The accessibility tree of a window of windowless controls: the IAccessible object its
// WM_GETOBJECT hands out (through LresultFromObject). Its children are simple elements,
// the items its controls describe (accessible_item.h) in reading order: top to bottom, then
// left to right. The window itself is answered by the
// system's own client object. An action asked for is carried out after the call has
// returned, from the window's own message loop, so that a screen reader never waits for a
// box the action opens.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "base/com_object.h"
#include "base/com_ptr.h"
#include "ui/toolkit/accessible_item.h"

namespace toolkit {

class CSomWnd;
class CSomWndManager;

// One child of the tree: an item with the control it belongs to.
struct AccessibleChild {
  CSomWnd* control = nullptr;
  int index = 0;  // among the control's own items
  AccessibleItem item;
};

// The children of `manager`'s host as they stand, states filled in.
std::vector<AccessibleChild> AccessibleChildren(const CSomWndManager& manager);
// The child id (1-based) of `control`'s focus stop `stop`, or 0.
long AccessibleChildId(const CSomWndManager& manager, const CSomWnd* control, int stop);
// The child id of `control`'s first item, or 0.
long AccessibleChildIdOf(const CSomWndManager& manager, const CSomWnd* control);

// What WM_GETOBJECT answers to hand `tree` out (LresultFromObject); 0 where oleacc is missing.
LRESULT AccessibleResult(WPARAM wparam, IAccessible* tree);

// The message a host gets to carry out an action: wParam is the child id.
UINT AccessibleActionMessage();

// The name Windows gives the Close command of `window`'s system menu, in the system's
// language, without its accelerator ("Close"): the name of a skinned close button.
std::wstring SystemCloseText(HWND window);

class CAccessibleWindow
    : public base::ComObject<base::ComInterface<IAccessible, IID_IAccessible, IID_IDispatch>> {
 public:
  explicit CAccessibleWindow(CSomWndManager* manager);
  ~CAccessibleWindow() override;

  // The window is gone: every call from now on fails.
  void Disconnect();

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                   EXCEPINFO*, UINT*) override;
  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  // The window's own client object, for what concerns the window itself.
  IAccessible* Window();
  // Child `child` (CHILDID_SELF: false), or an error in *error.
  bool Find(const VARIANT& child, AccessibleChild* found, HRESULT* error) const;

  CSomWndManager* manager_;
  HWND window_ = nullptr;
  base::ComPtr<IAccessible> standard_;
};

}  // namespace toolkit
