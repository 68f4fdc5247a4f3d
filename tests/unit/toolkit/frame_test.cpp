// The window layer and the dialog frame: templates make dialogs of the size and style they
// describe, windows reach their objects from the first message to the last, the thread's
// loop asks its filters, centring, and the skinned dialogs' close button, region, drag and
// ending ids.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scripted_dialog.h"
#include "ui/toolkit/dialog_template.h"
#include "ui/toolkit/lf_dialog.h"
#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_dialog.h"
#include "ui/toolkit/window_base.h"
#include "ui/toolkit/window_centring.h"
#include "ui/toolkit/window_class.h"

namespace toolkit {
namespace {

using frame_test::ScriptedDialog;

// --- templates ----------------------------------------------------------------------

class ModelessDialog : public DialogBase {
 protected:
  // Answering WM_INITDIALOG with FALSE tells the system not to set the keyboard focus itself. The
  // other messages are declined, so the dialog's default handling stays in force and the test sees
  // what the template alone produced.
  bool HandleMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    if (msg != WM_INITDIALOG) return false;
    result = FALSE;
    return true;
  }
};

// The pixel size of cx x cy dialog units in `face` at `points`, computed the documented way
// (average width of the Latin letters, the font's height) and not through the dialog.
SIZE DialogUnitsToPixels(const wchar_t* face, int points, int cx, int cy) {
  HDC screen = ::GetDC(nullptr);
  // A negative height asks for the character height without internal leading, which is what a
  // point size means. At 96 dots per inch 8 points give MulDiv(8, 96, 72) = 11, so the height
  // passed is -11.
  base::UniqueFont font(::CreateFontW(-::MulDiv(points, ::GetDeviceCaps(screen, LOGPIXELSY), 72),
                                      0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                      face));
  // Both measurements below read the font selected into the DC, so it has to go in first. The old
  // font goes back before the DC is released, and before `font` deletes its handle at the end of
  // the function.
  HGDIOBJ old = ::SelectObject(screen, font.get());
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  SIZE letters{};
  const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  ::GetTextExtentPoint32W(screen, kLetters, 52, &letters);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  // The 52 letters divided by 26 give twice the average width, and adding 1 before halving rounds
  // to the nearest pixel. An extent of 338 gives 13, then 14 / 2 = 7. A base unit is 4 horizontal
  // dialog units, so 187 units become MulDiv(187, 7, 4) = 327 pixels.
  const int base_x = (letters.cx / 26 + 1) / 2;
  return SIZE{::MulDiv(cx, base_x, 4), ::MulDiv(cy, metrics.tmHeight, 8)};
}

struct TemplateCase {
  const char* name;
  DWORD style;
  DWORD ex_style;
  short cx, cy;
};

class DialogTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

// The case is checked twice: first in the template's memory, then on a real window made from it,
// since a malformed template could hold the right header and still give a wrong size or font.
TEST_P(DialogTemplateTest, BuildsADialogOfItsSizeStyleAndFont) {
  const TemplateCase& c = GetParam();
  DialogTemplateDesc desc;
  desc.style = c.style;
  desc.ex_style = c.ex_style;
  desc.cx = c.cx;
  desc.cy = c.cy;
  desc.font_face = L"MS Shell Dlg";
  desc.font_points = 8;
  DialogTemplate built(desc);
  // The caller does not pass DS_SETFONT; naming a font face in the description is what puts it
  // into the style.
  EXPECT_EQ(built.get()->style, c.style | DS_SETFONT);
  EXPECT_EQ(built.get()->cdit, 0);

  ModelessDialog dialog;
  HWND window = dialog.CreateModeless(built.get(), nullptr, 0);
  ASSERT_NE(window, nullptr);
  const DWORD style = ::GetWindowLongW(window, GWL_STYLE);
  // The system adds the 3-D look and sibling clipping to every such dialog.
  EXPECT_EQ(style & ~(WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK), c.style | DS_SETFONT);
  // Masking with the requested bits lets the system add extended styles of its own without failing
  // the case. A requested style of 0 makes this comparison trivially true.
  EXPECT_EQ(::GetWindowLongW(window, GWL_EXSTYLE) & c.ex_style, c.ex_style);

  RECT client{};
  ::GetClientRect(window, &client);
  // The template's size describes the client area, and neither case's style has a border or a
  // caption, so the client rectangle can be compared directly with the converted units.
  const SIZE expected = DialogUnitsToPixels(L"MS Shell Dlg", 8, c.cx, c.cy);
  EXPECT_EQ(client.right, expected.cx);
  EXPECT_EQ(client.bottom, expected.cy);

  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
  EXPECT_STREQ(font.lfFaceName, L"MS Shell Dlg");
  ::DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DialogTemplateTest,
    ::testing::Values(TemplateCase{"skinned_dialog", WS_POPUP, 0, 187, 98},
                      TemplateCase{"tool_popup", WS_POPUP | WS_SYSMENU, WS_EX_TOOLWINDOW, 300, 40}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return info.param.name; });

// The description keeps its default style and names no font, so the style must come out as plain
// WS_POPUP. The 24 bytes are the 18-byte DLGTEMPLATE header plus one zero WORD each for menu,
// class and title: 18 + 3 * 2.
TEST(DialogTemplate, WithoutAFontLeavesDsSetFontOut) {
  DialogTemplateDesc desc;
  desc.cx = 10;
  desc.cy = 10;
  DialogTemplate built(desc);
  EXPECT_EQ(built.get()->style, static_cast<DWORD>(WS_POPUP));
  // Header, menu, class, empty title: nothing else follows.
  EXPECT_EQ(built.size_in_bytes(), 24u);
}

// --- the window link ------------------------------------------------------------------

constexpr wchar_t kTestClass[] = L"BwToolkitFrameTestClass";

// Declining each message leaves the default processing untouched, so creation and destruction run
// as for an ordinary window while the order of messages is recorded.
class RecordingWindow : public WindowBase {
 public:
  std::vector<UINT> messages;
  bool linked_at_every_message = true;
  HWND final_window = nullptr;

 protected:
  bool HandleMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override {
    messages.push_back(msg);
    // Both directions of the link are tested on each message: the object must know its handle, and
    // the handle must lead back to this object. One miss clears the flag for good, so the test
    // needs to look at it just once.
    if (!hwnd() || FromHandle(hwnd()) != this) linked_at_every_message = false;
    return false;
  }
  // The handle is kept from the argument because the test compares it after the window is gone,
  // when hwnd() is null again.
  void OnFinalMessage(HWND window) override { final_window = window; }
};

TEST(WindowBase, TheObjectAnswersFromTheFirstMessageToTheLast) {
  ASSERT_TRUE(RegisterFrameClass(kTestClass));
  ASSERT_TRUE(RegisterFrameClass(kTestClass)) << "a second registration is no failure";
  RecordingWindow window;
  RECT rect{10, 10, 110, 60};
  HWND handle = window.Create(kTestClass, nullptr, &rect, L"t", WS_POPUP, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.hwnd(), handle);
  ASSERT_FALSE(window.messages.empty());
  // Windows can send WM_GETMINMAXINFO before WM_NCCREATE, so either may come first. A link made
  // only when WM_NCCREATE arrives would miss the former.
  EXPECT_TRUE(window.messages.front() == WM_NCCREATE || window.messages.front() == WM_GETMINMAXINFO)
      << window.messages.front();
  EXPECT_TRUE(window.linked_at_every_message);

  ASSERT_TRUE(window.DestroyWindow());
  // WM_NCDESTROY is the last message a window receives. Seeing it at the end of the list shows
  // that the object stayed attached through the whole teardown, and only afterwards must hwnd() be
  // null.
  EXPECT_EQ(window.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(window.final_window, handle);
  EXPECT_EQ(window.hwnd(), nullptr);
}

// The inner block ends the object's life while its window still exists. RecordingWindow declares
// no destructor, so destroying the window falls to its base class; otherwise a live window would
// point at a dead object.
TEST(WindowBase, AnObjectThatGoesFirstTakesItsWindowAlong) {
  ASSERT_TRUE(RegisterFrameClass(kTestClass));
  HWND handle = nullptr;
  {
    RecordingWindow window;
    handle = window.Create(kTestClass, nullptr, nullptr, nullptr, WS_POPUP, 0);
    ASSERT_NE(handle, nullptr);
  }
  EXPECT_FALSE(::IsWindow(handle));
}

// Windows of this class run DefWindowProcW and would never deliver a message to the object. Create
// must therefore report failure and also destroy what the system made; FindWindowW would still
// find a leftover popup, as it searches top-level windows by class.
TEST(WindowBase, AWindowOfAClassWithAnotherProcedureIsNotKept) {
  WNDCLASSEXW plain{};
  plain.cbSize = sizeof(plain);
  plain.lpfnWndProc = &::DefWindowProcW;
  plain.hInstance = ::GetModuleHandleW(nullptr);
  plain.lpszClassName = L"BwToolkitFramePlainClass";
  ASSERT_TRUE(::RegisterClassExW(&plain));
  RecordingWindow window;
  EXPECT_EQ(window.Create(L"BwToolkitFramePlainClass", nullptr, nullptr, nullptr, WS_POPUP, 0),
            nullptr);
  EXPECT_EQ(::FindWindowW(L"BwToolkitFramePlainClass", nullptr), nullptr) << "left behind";
  EXPECT_TRUE(window.messages.empty());
}

// --- the thread's loop ----------------------------------------------------------------

class CountingFilter : public IMessageFilter {
 public:
  // With `leave` set the filter removes itself from inside its own call, which obliges the loop to
  // cope with a filter list that changes while it is being walked.
  CountingFilter(std::vector<int>* order, int name, bool take, bool leave = false)
      : order_(order), name_(name), take_(take), leave_(leave) {}
  bool PreTranslateMessage(MSG& msg) override {
    if (msg.message != WM_APP) return false;
    order_->push_back(name_);
    if (leave_) MessageLoop::ForCurrentThread().RemoveMessageFilter(this);
    return take_;
  }

 private:
  std::vector<int>* order_;
  int name_;
  bool take_;
  bool leave_;
};

TEST(MessageLoop, AsksTheLastAddedFilterFirstAndEndsWithTheQuitCode) {
  std::vector<int> order;
  CountingFilter first(&order, 1, true);
  CountingFilter second(&order, 2, false, /*leave=*/true);
  MessageLoop& loop = MessageLoop::ForCurrentThread();
  // Declared after the filters, the registrations are destroyed before the filters they refer to.
  ScopedMessageFilter first_registration, second_registration;
  first_registration.Register(&first);
  second_registration.Register(&second);

  ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0);
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0);
  ::PostQuitMessage(42);
  // Both WM_APP messages are already queued when the loop starts. PostQuitMessage sets a flag that
  // yields WM_QUIT once the posted messages are used up, so both pass through the filters before
  // Run returns 42.
  EXPECT_EQ(loop.Run(), 42);
  // The second filter left during the first message; the first took both.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 1}));
  EXPECT_FALSE(loop.HasFilter(&second));
  first_registration.Unregister();
  EXPECT_FALSE(loop.HasFilter(&first));
}

// --- centring ---------------------------------------------------------------------------

struct CentringCase {
  const char* name;
  RECT target;
  POINT expected;
};

class CentredPositionTest : public ::testing::TestWithParam<CentringCase> {};

// The position is the target's centre less half the 200 x 100 size, then clamped so that the
// window fits into the work area: x in 0 to 1000 - 200 = 800, y in 0 to 700 - 100 = 600.
TEST_P(CentredPositionTest, CentresThenKeepsInsideTheWorkArea) {
  const RECT work{0, 0, 1000, 700};
  POINT pos = CentredPosition(SIZE{200, 100}, GetParam().target, work);
  EXPECT_EQ(pos.x, GetParam().expected.x);
  EXPECT_EQ(pos.y, GetParam().expected.y);
}

// The first target has its centre at (300, 250), giving (200, 200). The second centres at (1000,
// 725), giving (900, 675), which is pulled back to (800, 600). The third gives (-250, -150), which
// is raised to (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Frames, CentredPositionTest,
    ::testing::Values(CentringCase{"inside", {100, 100, 500, 400}, {200, 200}},
                      CentringCase{"past_the_bottom_right", {900, 650, 1100, 800}, {800, 600}},
                      CentringCase{"past_the_top_left", {-300, -200, 0, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<CentringCase>& info) { return info.param.name; });

TEST(CenterWindow, OverAVisibleOwnerElseOverTheWorkArea) {
  ASSERT_TRUE(RegisterFrameClass(kTestClass));
  RecordingWindow owner, owned;
  RECT owner_rect{100, 100, 500, 400};
  ASSERT_TRUE(owner.Create(kTestClass, nullptr, &owner_rect, nullptr, WS_POPUP | WS_VISIBLE, 0));
  RECT owned_rect{0, 0, 200, 100};
  ASSERT_TRUE(owned.Create(kTestClass, owner.hwnd(), &owned_rect, nullptr, WS_POPUP, 0));

  // The owner's centre is (300, 250), so the 200 x 100 window belongs at (200, 200). It started at
  // (0, 0), so a call that did nothing would be noticed.
  ASSERT_TRUE(CenterWindow(owned.hwnd()));
  RECT placed{};
  ::GetWindowRect(owned.hwnd(), &placed);
  EXPECT_EQ(placed.left, 200);
  EXPECT_EQ(placed.top, 200);
  EXPECT_EQ(placed.right - placed.left, 200) << "the size stays";

  ::ShowWindow(owner.hwnd(), SW_HIDE);
  // A hidden owner still has its rectangle and is still the owner; visibility is the one thing
  // that changed between the two calls, so it alone must switch the target to the monitor's work
  // area.
  ASSERT_TRUE(CenterWindow(owned.hwnd()));
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ::GetMonitorInfoW(::MonitorFromWindow(owned.hwnd(), MONITOR_DEFAULTTONEAREST), &info);
  ::GetWindowRect(owned.hwnd(), &placed);
  EXPECT_EQ(placed.left, (info.rcWork.left + info.rcWork.right) / 2 - 100);
  EXPECT_EQ(placed.top, (info.rcWork.top + info.rcWork.bottom) / 2 - 50);
}

// --- the skinned dialogs ------------------------------------------------------------------

// The dialogs draw the test images under the skin's ids: a 22-pixel, four-frame close
// button.
class DialogFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The positions expected below depend on this width. A fatal failure in SetUp keeps the test
    // body from running, so a wrong image shows up here instead of as a misplaced button.
    ASSERT_EQ(Skin().Bitmap(SkinBitmap::kCloseButton)->FrameWidth(), 22);
  }
};

TEST_F(DialogFrameTest, TheCloseButtonSitsTopRightAndEndsTheDialogWithCancel) {
  RECT close_rect{};
  // The script runs while DoModal does, so it fills `close_rect` through the reference and the
  // expectations have to wait until DoModal returns. In a client area 300 wide the button spans
  // 273 to 295, 5 pixels short of the right edge and 1 below the top.
  ScriptedDialog<CLFDialog> dialog([&](ScriptedDialog<CLFDialog>& d) {
    d.SetClientSize(300, 200);
    close_rect = d.close_button().rect();
    d.Click(close_rect.left + 10, close_rect.top + 10);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(close_rect.left, 273);
  EXPECT_EQ(close_rect.top, 1);
  EXPECT_EQ(close_rect.right - close_rect.left, 22);
  EXPECT_EQ(close_rect.bottom - close_rect.top, 22);
  EXPECT_TRUE(dialog.system_commands().empty()) << "a press on the button is no drag";
}

TEST_F(DialogFrameTest, APressOnAnEmptySpotMovesTheWindowByItsCaption) {
  ScriptedDialog<CLFDialog> dialog([](ScriptedDialog<CLFDialog>& d) {
    d.SetClientSize(300, 200);
    d.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
    d.Send(WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
    d.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The low four bits of SC_MOVE are free for the system's use, and HTCAPTION there starts a move
  // as if the caption had been grabbed. The exact one-element list also shows that the button's
  // release adds no second command.
  EXPECT_EQ(dialog.system_commands(), (std::vector<WPARAM>{SC_MOVE | HTCAPTION}));
}

struct EndingCase {
  const char* name;
  WORD id;
  WORD code;
  INT_PTR expected;  // IDCANCEL from the Esc that follows: the command did not end it
};

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in, so the SetUp of DialogFrameTest can be shared.
class DialogEndingTest : public DialogFrameTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(DialogEndingTest, StandardIdsWithCodeZeroEndTheDialog) {
  const EndingCase& c = GetParam();
  ScriptedDialog<CLFDialog> dialog([&](ScriptedDialog<CLFDialog>& d) {
    d.SetClientSize(300, 200);
    d.Send(WM_COMMAND, MAKEWPARAM(c.id, c.code), 0);
    // Reaches the dialog only when the command left its loop running.
    ::PostMessageW(d.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(dialog.DoModal(), c.expected);
}

// IDCONTINUE is 11 and the next id, 12, must already be ignored. The last case sends 0x00010001:
// its low word is still IDOK, so a dialog that looked at the id without the code would end with
// IDOK instead of reaching the Esc.
INSTANTIATE_TEST_SUITE_P(
    Frames, DialogEndingTest,
    ::testing::Values(EndingCase{"ok", IDOK, 0, IDOK}, EndingCase{"continue", IDCONTINUE, 0, 11},
                      EndingCase{"twelve", 12, 0, IDCANCEL},
                      EndingCase{"accelerator_code", IDOK, 1, IDCANCEL}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// The key is posted, not sent, so it passes through the modal loop's own message handling instead
// of going straight to the window procedure.
TEST_F(DialogFrameTest, EscapeReachesTheDialogAsCancel) {
  ScriptedDialog<CLFDialog> dialog([](ScriptedDialog<CLFDialog>& d) {
    ::PostMessageW(d.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// One object runs twice, so the second DoModal needs a new window and must not be affected by the
// first run's ending. The script ends the dialog itself in both runs.
TEST_F(DialogFrameTest, RunsAgainAfterItEnded) {
  ScriptedDialog<CLFDialog> dialog([](ScriptedDialog<CLFDialog>& d) { d.EndDialog(IDYES); });
  EXPECT_EQ(dialog.DoModal(), IDYES);
  EXPECT_EQ(dialog.DoModal(), IDYES);
}

TEST_F(DialogFrameTest, TheBaseDialogRoundsItsCornersAndTheSkinnedOneKeepsThemSquare) {
  // Starting from the failing value makes a script that never ran fail the test too; the two flags
  // for the other dialog start out wrong for the same reason.
  bool lf_has_region = true;
  ScriptedDialog<CLFDialog> lf([&](ScriptedDialog<CLFDialog>& d) {
    d.SetClientSize(300, 200);
    // GetWindowRgn copies into an existing region, hence the empty one made first. It returns
    // ERROR when the window has no region, which is how square corners are recognised.
    base::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    lf_has_region = ::GetWindowRgn(d.hwnd(), region.get()) != ERROR;
    d.EndDialog(IDOK);
  });
  lf.DoModal();
  EXPECT_FALSE(lf_has_region);

  std::vector<bool> corner_pixels_toggled;
  bool centre_inside = false, corner_inside = true;
  ScriptedDialog<CSomDialog> som([&](ScriptedDialog<CSomDialog>& d) {
    d.SetClientSize(300, 200);
    base::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(::GetWindowRgn(d.hwnd(), region.get()), ERROR);
    // The right and bottom edges of a rounded region are exclusive, so 301 x 201 covers the 300 x
    // 200 window.
    base::UniqueRegion plain(::CreateRoundRectRgn(0, 0, 301, 201, 7, 7));
    // Each point lies one pixel in from its corner on both axes, as with 298 = 300 - 2. An entry
    // is true when the dialog's region and the plain rounded one disagree there, whichever of the
    // two contains the pixel.
    for (POINT p : {POINT{1, 1}, POINT{298, 1}, POINT{1, 198}, POINT{298, 198}}) {
      corner_pixels_toggled.push_back(::PtInRegion(region.get(), p.x, p.y) !=
                                      ::PtInRegion(plain.get(), p.x, p.y));
    }
    centre_inside = ::PtInRegion(region.get(), 150, 100);
    corner_inside = ::PtInRegion(region.get(), 0, 0);
    d.EndDialog(IDOK);
  });
  som.DoModal();
  EXPECT_EQ(corner_pixels_toggled, (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(centre_inside);
  EXPECT_FALSE(corner_inside);
}

}  // namespace
}  // namespace toolkit
