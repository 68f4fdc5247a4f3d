// The keyboard in a real host window: Tab and Shift+Tab walk the focus stops (buttons,
// check boxes, each link of a text) in the host's order, Space and Enter act on the focused
// stop, Enter elsewhere and Esc send the host's commands, a press moves the focus, the
// indicator shows once the keyboard has been used, and a neighbour window's stops follow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_test_host.h"
#include "ui/toolkit/focus_ring.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/som_check.h"
#include "ui/toolkit/som_text.h"

namespace toolkit {
namespace {

using controls_test::Canvas;
using controls_test::Command;
using controls_test::Rgb;
using controls_test::TestHost;
using controls_test::TestImages;

constexpr uint32_t kVisible = kSomWndVisible;
constexpr int kDefaultCommand = 99;
constexpr int kCancelCommand = 98;
const std::vector<uint32_t> kStates = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200),
                                       Rgb(90, 90, 90)};

// A COLORREF keeps red in its low byte, while canvas pixels are 0x00RRGGBB, so the channels are
// taken apart and packed again before comparing.
uint32_t PixelOf(COLORREF colour) {
  return Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// A row of controls in one host: buttons A (id 1), C (3, hidden), D (4, disabled) and
// E (5), check box B (2), and text T with two links (commands 7 and 8) between plain words.
class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    for (CSomButton4* button : {&a, &c, &d, &e}) button->SetBackground(background.get());
    a.Create(&host.manager(), 0, 0, 0, 10, 40, 20, 1, kVisible);
    b.Create(&host.manager(), 0, 0, 50, 10, 0, 0, 2, kVisible | kSomWndAutoSize);
    t.Create(&host.manager(), 0, 0, 80, 10, 0, 0, 0, kVisible | kSomWndAutoSize);
    t.SetText(L"see {&#a=button:7}one{&#/a} or {&#a=button:8}two{&#/a} now");
    c.Create(&host.manager(), 0, 0, 0, 40, 40, 20, 3, 0);
    d.Create(&host.manager(), 0, 0, 50, 40, 40, 20, 4, kVisible | kSomWndDisabled);
    e.Create(&host.manager(), 0, 0, 100, 40, 40, 20, 5, kVisible);
    // The hidden C and the disabled D are listed on purpose: the walks must step over them, from
    // T's second link straight to E.
    host.manager().SetFocusOrder({&a, &b, &t, &c, &d, &e});
    host.manager().SetDefaultCommand(kDefaultCommand);
    host.manager().SetCancelCommand(kCancelCommand);
  }

  // A sent message does not update the thread's key table, so Shift is written there before the
  // WM_KEYDOWN and cleared afterwards, or it would still count as held for the next key. 0x80 is
  // the bit for a key that is down. The lparam of 1 means one press with no earlier down state.
  void Key(UINT vk, bool shift = false) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    ::SendMessageW(host.window(), WM_KEYDOWN, vk, 1);
    keys[VK_SHIFT] = 0;
    ::SetKeyboardState(keys);
  }
  // "A", "B", "T0", "T1", "E" (or "-").
  std::string Focused() {
    const CSomWnd* focused = host.manager().focused();
    if (!focused) return "-";
    // The text is one control with a stop per link, so the control alone does not tell which link
    // has the focus.
    if (focused == &t) return "T" + std::to_string(host.manager().focused_stop());
    const char* names[] = {"A", "B", "C", "D", "E"};
    const CSomWnd* controls[] = {&a, &b, &c, &d, &e};
    for (int i = 0; i < 5; ++i) {
      if (controls[i] == focused) return names[i];
    }
    // Reached when the focus is on a control outside this fixture's row.
    return "?";
  }
  std::vector<int> Commands() {
    std::vector<int> ids;
    for (const Command& command : host.commands()) ids.push_back(command.id);
    return ids;
  }

  // Members are built in this order: the folder comes before the images written to it, and the
  // box's image before the box that takes its pointer. Destruction runs backwards, so the images
  // outlive the controls using them.
  TestImages images;
  std::unique_ptr<CSomBitmap> background = images.Frames(40, 20, kStates);
  std::unique_ptr<CSomBitmap> box_image = images.Frames(20, 17, std::vector<uint32_t>(12, Rgb(1, 2, 3)));
  CSomButton4 a, c, d, e;
  CSomCheckBox b{box_image.get()};
  CSomTextWnd t;
  TestHost host{200, 80};  // last: its window goes before the controls
};

struct WalkCase {
  const char* name;
  std::vector<bool> shifted;  // one Tab per entry, with Shift when true
  std::vector<std::string> visits;
};

// Keyboard already is a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class KeyboardWalk : public Keyboard, public testing::WithParamInterface<WalkCase> {};

TEST_P(KeyboardWalk, VisitsTheShownEnabledStopsInTheHostsOrderAndWraps) {
  std::vector<std::string> visits;
  for (bool shift : GetParam().shifted) {
    Key(VK_TAB, shift);
    visits.push_back(Focused());
  }
  EXPECT_EQ(visits, GetParam().visits);
}

// With nothing focused, Tab starts at the first stop and Shift+Tab at the last. In the last row
// the second Shift+Tab leaves A backwards and wraps to E.
INSTANTIATE_TEST_SUITE_P(
    Tabs, KeyboardWalk,
    testing::Values(
        WalkCase{"TabFromNothing",
                 {false, false, false, false, false, false},
                 {"A", "B", "T0", "T1", "E", "A"}},
        WalkCase{"ShiftTabFromNothing", {true, true, true}, {"E", "T1", "T0"}},
        WalkCase{"BackAndForth", {false, false, true, true}, {"A", "B", "A", "E"}}),
    controls_test::NameOfRow());

TEST_F(Keyboard, ArrowsWalkAsTabDoesAndAHiddenFocusMovesOnToTheFirstStop) {
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(Focused(), "B");
  Key(VK_LEFT);
  EXPECT_EQ(Focused(), "A");
  // A is hidden while it holds the focus, so the next Tab has to start from a control that is no
  // longer a stop. It lands on B, the first one left.
  a.Show(false);
  Key(VK_TAB);
  EXPECT_EQ(Focused(), "B");
}

TEST_F(Keyboard, WithoutAnOrderTheStopsFollowRegistration) {
  // An empty order drops the one from SetUp. The controls were created in the same sequence, so
  // the visits match those of the explicit order.
  host.manager().SetFocusOrder({});
  std::vector<std::string> visits;
  for (int i = 0; i < 5; ++i) {
    Key(VK_TAB);
    visits.push_back(Focused());
  }
  EXPECT_EQ(visits, (std::vector<std::string>{"A", "B", "T0", "T1", "E"}));
}

struct ActCase {
  const char* name;
  int tabs;  // Tabs before the key: 0 nothing focused, 1 A, 2 B, 3 T0, 4 T1
  UINT key;
  std::vector<int> commands;
  bool box_checked;
};

class KeyboardActs : public Keyboard, public testing::WithParamInterface<ActCase> {};

TEST_P(KeyboardActs, OnTheFocusedStopOrThroughTheHostsCommands) {
  const ActCase& c = GetParam();
  for (int i = 0; i < c.tabs; ++i) Key(VK_TAB);
  // Only what the key under test sends may count, so anything recorded during the Tabs is dropped.
  host.ClearCommands();
  Key(c.key);
  EXPECT_EQ(Commands(), c.commands);
  EXPECT_EQ(b.checked(), c.box_checked);
}

// The box separates the two keys: Space toggles it and sends its id 2, while Enter leaves it
// unchecked and sends the default command 99. With nothing focused, Enter still sends 99 but Space
// sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardActs,
    testing::Values(ActCase{"SpaceClicksAButton", 1, VK_SPACE, {1}, false},
                    ActCase{"EnterClicksAButton", 1, VK_RETURN, {1}, false},
                    ActCase{"SpaceTogglesTheBox", 2, VK_SPACE, {2}, true},
                    ActCase{"EnterOnTheBoxIsTheDefaultCommand", 2, VK_RETURN, {kDefaultCommand},
                            false},
                    ActCase{"SpaceFollowsTheFirstLink", 3, VK_SPACE, {7}, false},
                    ActCase{"EnterFollowsTheSecondLink", 4, VK_RETURN, {8}, false},
                    ActCase{"EscIsTheCancelCommand", 1, VK_ESCAPE, {kCancelCommand}, false},
                    ActCase{"EnterWithNothingFocused", 0, VK_RETURN, {kDefaultCommand}, false},
                    ActCase{"SpaceWithNothingFocused", 0, VK_SPACE, {}, false}),
    controls_test::NameOfRow());

// Bit 30 of a WM_KEYDOWN's lparam says the key was already down, which marks the second message as
// a repeat. Acting on it too would send 2 twice and leave the box unchecked again, so both results
// are checked.
TEST_F(Keyboard, AHeldKeyActsOnce) {
  Key(VK_TAB);
  Key(VK_TAB);
  host.ClearCommands();
  ::SendMessageW(host.window(), WM_KEYDOWN, VK_SPACE, 1);
  ::SendMessageW(host.window(), WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));
  EXPECT_EQ(Commands(), (std::vector<int>{2}));
  EXPECT_TRUE(b.checked());
}

TEST_F(Keyboard, AStopThatBecameDisabledDoesNotAct) {
  Key(VK_TAB);
  // The focus arrived while A was enabled, so the state has to be looked at again when the key
  // comes.
  a.Enable(false);
  host.ClearCommands();
  Key(VK_SPACE);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Keyboard, ThePressedControlTakesTheFocusAndPlainWordsDoNot) {
  host.Click(110, 50);
  EXPECT_EQ(Focused(), "E");
  // Runs count from zero and plain words are runs too, so index 3 is "two", the second link. Run
  // rectangles are relative to the text, hence the added t.rect() when clicking.
  const RECT second = t.runs()[3].rect;  // "see ", "one", " or ", "two", " now"
  host.Click(t.rect().left + (second.left + second.right) / 2, t.rect().top + 5);
  EXPECT_EQ(Focused(), "T1");
  // Two pixels in lies on "see ", which is no link: the focus stays on T1 and no third command is
  // sent.
  host.Click(t.rect().left + 2, t.rect().top + 5);
  EXPECT_EQ(Focused(), "T1");
  EXPECT_EQ(Commands(), (std::vector<int>{5, 8}));
}

TEST_F(Keyboard, TheIndicatorShowsOnceTheKeyboardMovedTheFocusWhileTheHostHasIt) {
  ::ShowWindow(host.window(), SW_SHOW);
  ::SetFocus(host.window());
  // The indicator depends on the window really having the keyboard, so the pixel checks mean
  // nothing if this fails.
  ASSERT_EQ(::GetFocus(), host.window());
  const uint32_t accent = PixelOf(kFocusColour);
  host.manager().SetFocus(&a);
  EXPECT_NE(host.Render()->At(0, 10), accent) << "no indicator before a key was used";
  // One step away and one back leaves A focused as before; the difference is that a key has now
  // moved the focus.
  Key(VK_TAB);  // to B
  Key(VK_TAB, true);  // back to A
  std::unique_ptr<Canvas> shown = host.Render();
  EXPECT_EQ(shown->At(0, 10), accent);
  // The last pixel of A, which spans x 0 to 39 and y 10 to 29, so the outer line lies within the
  // button. The inner colour follows one pixel further in.
  EXPECT_EQ(shown->At(39, 29), accent);
  EXPECT_EQ(shown->At(1, 11), PixelOf(kFocusInnerColour));
  EXPECT_EQ(shown->At(20, 20), kStates[0]) << "the button itself shows inside";
  EXPECT_NE(shown->At(50, 10), accent) << "the box lost it";
  Key(VK_TAB);
  Key(VK_TAB);  // T0: around the first link
  // The link's rectangle is relative to the text, so the text's position is added to reach host
  // coordinates.
  const RECT link = t.FocusRect(0);
  EXPECT_EQ(host.Render()->At(t.rect().left + link.left, t.rect().top + link.top), accent);
  ::SetFocus(nullptr);
  EXPECT_NE(host.Render()->At(t.rect().left + link.left, t.rect().top + link.top), accent)
      << "not while another window has the keyboard";
}

TEST_F(Keyboard, ANeighboursStopsFollowWhileItsWindowShows) {
  TestHost panel(100, 40);
  CSomButton4 p;
  p.SetBackground(background.get());
  p.Create(&panel.manager(), 0, 0, 0, 0, 40, 20, 6, kVisible);
  host.manager().SetFocusNeighbour(&panel.manager());
  auto walk = [&](int tabs) {
    std::vector<bool> hit;
    for (int i = 0; i < tabs; ++i) {
      Key(VK_TAB);
      hit.push_back(host.manager().focused() == &p);
    }
    return hit;
  };
  // The panel was created without being shown. Six Tabs go through all five stops of the host and
  // wrap to A without meeting p.
  EXPECT_EQ(walk(6), std::vector<bool>(6, false)) << "hidden: not a stop";
  ::ShowWindow(panel.window(), SW_SHOWNOACTIVATE);
  host.manager().SetFocus(&e);
  // From E the first Tab enters the panel and the second wraps to A, so the Shift+Tab below goes
  // back to p.
  EXPECT_EQ(walk(2), (std::vector<bool>{true, false}));
  Key(VK_TAB, true);
  ASSERT_EQ(host.manager().focused(), &p);
  host.ClearCommands();
  Key(VK_SPACE);
  // The key goes to the host's window, but p belongs to the panel's manager, so its command 6
  // arrives at the panel and the host records none.
  EXPECT_TRUE(host.commands().empty());
  ASSERT_EQ(panel.commands().size(), 1u);
  EXPECT_EQ(panel.commands()[0].id, 6);
  panel.Click(10, 10);
  EXPECT_EQ(host.manager().focused(), &p) << "a press in the neighbour is kept here";
  // The panel is local and goes away before the fixture's host, so the host must let go of its
  // manager first.
  host.manager().SetFocusNeighbour(nullptr);
}

}  // namespace
}  // namespace toolkit
