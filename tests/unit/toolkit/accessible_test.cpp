// The accessibility tree of a host window as a screen reader reads it through
// AccessibleObjectFromWindow: the children its controls describe in reading order with their
// roles, names, values and states, where they are on the screen, what a hit finds, the
// default action carried out from the host's own loop, focus and state events, and a tree
// that outlived its window.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "controls_test_host.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/som_check.h"
#include "ui/toolkit/som_progress.h"
#include "ui/toolkit/som_text.h"

namespace toolkit {
namespace {

using controls_test::Rgb;
using controls_test::TestHost;
using controls_test::TestImages;

VARIANT Child(long id) {
  VARIANT v;
  ::VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring Take(BSTR text) {
  std::wstring out = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
  ::SysFreeString(text);
  return out;
}

void Pump() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

// A row read top to bottom, left to right: text T (its line and one link, command 7) above
// button B ("Go", id 1) and check box C (id 2, labelled by T), then a disabled button D
// and a progress bar at 40 %.
class Tree : public testing::Test {
 protected:
  void SetUp() override {
    ::CoInitialize(nullptr);
    b.SetBackground(background.get());
    d.SetBackground(background.get());
    b.Create(&host.manager(), 0, 0, 10, 40, 40, 20, 1, kSomWndVisible);
    b.SetCaption(L"Go");
    c.Create(&host.manager(), 0, 0, 60, 40, 0, 0, 2, kSomWndVisible | kSomWndAutoSize);
    c.set_accessible_label(&t);
    t.Create(&host.manager(), 0, 0, 10, 5, 0, 0, 0, kSomWndVisible | kSomWndAutoSize);
    t.SetText(L"read {&#a=button:7}this{&#/a}");
    d.Create(&host.manager(), 0, 0, 10, 70, 40, 20, 4, kSomWndVisible | kSomWndDisabled);
    d.SetCaption(L"Later");
    bar.Create(&host.manager(), 0, images.Frames(100, 6, {Rgb(1, 1, 1)}),
               images.Frames(100, 6, {Rgb(2, 2, 2)}));
    bar.SetPos(0, 100);
    bar.SetProgress(40);
    ::ShowWindow(host.window(), SW_SHOW);
    ASSERT_TRUE(SUCCEEDED(::AccessibleObjectFromWindow(host.window(), OBJID_CLIENT,
                                                       IID_IAccessible, tree.put_void())));
  }
  void TearDown() override {
    tree.reset();
    ::CoUninitialize();
  }

  long Count() {
    long count = -1;
    EXPECT_EQ(tree->get_accChildCount(&count), S_OK);
    return count;
  }
  long Role(long id) {
    VARIANT role;
    EXPECT_EQ(tree->get_accRole(Child(id), &role), S_OK);
    return role.lVal;
  }
  long State(long id) {
    VARIANT state;
    EXPECT_EQ(tree->get_accState(Child(id), &state), S_OK);
    return state.lVal;
  }
  std::wstring Name(long id) {
    BSTR name = nullptr;
    tree->get_accName(Child(id), &name);
    return Take(name);
  }
  std::wstring Value(long id) {
    BSTR value = nullptr;
    tree->get_accValue(Child(id), &value);
    return Take(value);
  }

  TestImages images;
  std::unique_ptr<CSomBitmap> background =
      images.Frames(40, 20, {Rgb(9, 9, 9), Rgb(8, 8, 8), Rgb(7, 7, 7), Rgb(6, 6, 6)});
  std::unique_ptr<CSomBitmap> box = images.Frames(20, 17, std::vector<uint32_t>(12, Rgb(5, 5, 5)));
  CSomButton4 b, d;
  CSomCheckBox c{box.get()};
  CSomTextWnd t;
  C2LayerProgressBar bar;
  TestHost host{200, 120};
  base::ComPtr<IAccessible> tree;
};

TEST_F(Tree, ListsTheItemsInReadingOrderWithRolesNamesValuesAndStates) {
  struct Expected {
    long role;
    std::wstring name, value;
    long state;
  };
  const Expected expected[] = {
      {ROLE_SYSTEM_STATICTEXT, L"read this", L"", STATE_SYSTEM_READONLY},
      {ROLE_SYSTEM_LINK, L"this", L"", STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_PUSHBUTTON, L"Go", L"", STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_CHECKBUTTON, L"read this", L"", STATE_SYSTEM_FOCUSABLE},
      {ROLE_SYSTEM_PUSHBUTTON, L"Later", L"", STATE_SYSTEM_UNAVAILABLE},
      {ROLE_SYSTEM_PROGRESSBAR, L"", L"40%", STATE_SYSTEM_READONLY},
  };
  ASSERT_EQ(Count(), 6);
  for (long id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Role(id), expected[id - 1].role);
    EXPECT_EQ(Name(id), expected[id - 1].name);
    EXPECT_EQ(Value(id), expected[id - 1].value);
    EXPECT_EQ(State(id), expected[id - 1].state);
  }
  VARIANT role;
  EXPECT_EQ(tree->get_accRole(Child(7), &role), E_INVALIDARG);
}

TEST_F(Tree, FollowsTheControlsState) {
  c.SetChecked(true);
  host.manager().SetFocus(&b);
  bar.SetProgress(75);
  d.Show(false);
  ASSERT_EQ(Count(), 5);
  EXPECT_TRUE(State(3) & STATE_SYSTEM_FOCUSED);
  EXPECT_TRUE(State(4) & STATE_SYSTEM_CHECKED);
  EXPECT_EQ(Value(5), L"75%");
}

TEST_F(Tree, PlacesEachItemOnTheScreenAndAHitFindsIt) {
  RECT window{};
  ::GetWindowRect(host.window(), &window);
  POINT origin{0, 0};
  ::ClientToScreen(host.window(), &origin);
  long left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(tree->accLocation(&left, &top, &width, &height, Child(3)), S_OK);
  EXPECT_EQ(left, origin.x + 10);
  EXPECT_EQ(top, origin.y + 40);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 20);
  VARIANT hit;
  ASSERT_EQ(tree->accHitTest(origin.x + 20, origin.y + 50, &hit), S_OK);
  EXPECT_EQ(hit.lVal, 3);
  const RECT link = t.FocusRect(0);
  ASSERT_EQ(tree->accHitTest(origin.x + 10 + link.left + 1, origin.y + 5 + link.top + 1, &hit),
            S_OK);
  EXPECT_EQ(hit.lVal, 2) << "the link, not the line around it";
  ASSERT_EQ(tree->accHitTest(origin.x + 150, origin.y + 10, &hit), S_OK);
  EXPECT_EQ(hit.lVal, CHILDID_SELF);
  VARIANT next;
  ASSERT_EQ(tree->accNavigate(NAVDIR_NEXT, Child(3), &next), S_OK);
  EXPECT_EQ(next.lVal, 4);
  EXPECT_EQ(tree->accNavigate(NAVDIR_NEXT, Child(6), &next), S_FALSE);
  ASSERT_EQ(tree->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &next), S_OK);
  EXPECT_EQ(next.lVal, 1);
}

TEST_F(Tree, TheDefaultActionRunsFromTheHostsLoopAfterTheCall) {
  EXPECT_EQ(tree->accDoDefaultAction(Child(4)), S_OK);
  EXPECT_FALSE(c.checked()) << "not inside the call";
  EXPECT_EQ(tree->accDoDefaultAction(Child(2)), S_OK);
  EXPECT_EQ(tree->accDoDefaultAction(Child(3)), S_OK);
  EXPECT_EQ(tree->accDoDefaultAction(Child(5)), E_FAIL) << "unavailable";
  EXPECT_EQ(tree->accDoDefaultAction(Child(1)), DISP_E_MEMBERNOTFOUND) << "plain text";
  Pump();
  EXPECT_TRUE(c.checked());
  std::vector<int> ids;
  for (const auto& command : host.commands()) ids.push_back(command.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 7, 1}));
}

TEST_F(Tree, TakingTheFocusMovesTheKeyboardThere) {
  EXPECT_EQ(tree->accSelect(SELFLAG_TAKEFOCUS, Child(2)), S_OK);
  EXPECT_EQ(host.manager().focused(), &t);
  EXPECT_EQ(host.manager().focused_stop(), 0);
  VARIANT focus;
  ASSERT_EQ(tree->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, 2);
}

std::vector<std::pair<DWORD, long>>* g_events = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG child, DWORD,
                          DWORD) {
  if (g_events && object == OBJID_CLIENT) g_events->push_back({event, child});
}

TEST_F(Tree, FocusStateAndValueChangesAreAnnounced) {
  std::vector<std::pair<DWORD, long>> events;
  g_events = &events;
  HWINEVENTHOOK hook =
      ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, &RecordEvent,
                        ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  ::SetFocus(host.window());
  Pump();
  events.clear();
  host.manager().SetFocus(&b);
  c.SetChecked(true);
  bar.SetProgress(50);
  Pump();
  ::UnhookWinEvent(hook);
  g_events = nullptr;
  const std::vector<std::pair<DWORD, long>> expected = {{EVENT_OBJECT_FOCUS, 3},
                                                        {EVENT_OBJECT_STATECHANGE, 4},
                                                        {EVENT_OBJECT_VALUECHANGE, 6}};
  EXPECT_EQ(events, expected);
}

TEST_F(Tree, ATreeThatOutlivedItsWindowAnswersDisconnected) {
  host.Destroy();
  long count = 0;
  EXPECT_EQ(tree->get_accChildCount(&count), RPC_E_DISCONNECTED);
  EXPECT_EQ(tree->accDoDefaultAction(Child(1)), RPC_E_DISCONNECTED);
}

}  // namespace
}  // namespace toolkit
