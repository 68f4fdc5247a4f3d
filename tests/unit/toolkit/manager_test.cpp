// The control manager in a real host window driven with real mouse messages: the click
// protocol with capture and hover, front-to-back order, painting through the shared memory
// bitmap, invalidation, moving, the tick, the host's destruction and the tooltip registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_host.h"
#include "skin_fixtures.h"
#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_wnd.h"
#include "ui/toolkit/som_wnd_manager.h"

namespace toolkit {
namespace {

using control_host::ControlHost;
using skin_fixtures::Canvas;
using skin_fixtures::Rgb;

// What the controls of one test were told, in order: "<name>:<event>".
using EventLog = std::vector<std::string>;

// Paints a flat colour (or a frame of `image` for its state) and clicks the way the
// installer's buttons do: press takes the capture, release gives it back, and the click is
// reported when the capture ends while the cursor is still over the control.
class ProbeControl : public CSomWnd {
 public:
  // A null log is allowed and drops the events, for tests that look at pixels or commands alone.
  ProbeControl(std::string name, EventLog* log, uint32_t colour = Rgb(0xFF, 0, 0))
      : name_(std::move(name)), log_(log), colour_(colour) {}

  // The image is borrowed: the test that sets it has to keep it alive for as long as the control
  // may paint.
  CSomBitmap* image = nullptr;
  bool paint_left_half_only = false;
  std::vector<int> painted_parts;
  std::wstring tip_text = L"tip";

  // Frame of a four-frame state image.
  int StateFrame() const {
    if (!IsEnabled()) return 3;
    // The pressed frame needs the cursor over the control as well. Pressed with the cursor away
    // falls through to frame 0, while being disabled wins over both flags.
    if (hover_) return pressed_ ? 2 : 1;
    return 0;
  }

  void OnCreate() override { Log("create"); }
  void OnDestroy() override { Log("destroy"); }
  void OnTick() override { Log("tick"); }
  void OnMove(int x, int y) override { Log("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnSize(int cx, int cy) override {
    Log("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  // Drawing starts at (0, 0), so the DC must arrive with its origin at the control's corner. The
  // part hint is recorded before either way of drawing, which makes the list a count of paint
  // calls as well.
  void Paint(HDC dc, int /*state*/, int part) override {
    painted_parts.push_back(part);
    if (image) {
      image->DrawAt(dc, 0, 0, StateFrame());
      return;
    }
    RECT area{0, 0, paint_left_half_only ? width() / 2 : width(), height()};
    // The colour keeps red in bits 16 to 23, while a COLORREF keeps it in the lowest byte. The
    // channels are therefore taken apart and reassembled: 0xFF0000 becomes RGB(255, 0, 0), which
    // is 0x0000FF.
    const COLORREF colour = RGB(colour_ >> 16 & 0xFF, colour_ >> 8 & 0xFF, colour_ & 0xFF);
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &area, brush);
    ::DeleteObject(brush);
  }
  // The click is decided here and not in OnLButtonUp, so a capture lost in another way ends the
  // press too. The press is cleared before the host is told, so a host that reacts at once finds
  // the control already released.
  void OnCaptureReleased() override {
    Log("released");
    if (!pressed_) return;
    pressed_ = false;
    if (hover_) NotifyHost();
  }
  int OnLButtonDown(POINT /*pt*/) override {
    Log("down");
    // A second button-down during a press is logged but does not take the capture again.
    if (!pressed_) {
      pressed_ = true;
      manager()->SetCapture(this);
    }
    return 1;
  }
  int OnLButtonUp(POINT /*pt*/) override {
    Log("up");
    // Releasing the capture leads on to OnCaptureReleased, which reports the click. A release
    // without a press of this control, as when the button went down elsewhere, gives nothing back
    // and so reports nothing.
    if (pressed_) manager()->ReleaseCapture(this);
    return 1;
  }
  void OnMouseEnter(POINT /*pt*/) override {
    hover_ = true;
    Log("enter");
  }
  void OnMouseLeave() override {
    hover_ = false;
    Log("leave");
  }
  void OnGetToolTipText(int sub_id, NMTTDISPINFOW* request) override {
    Log("tip " + std::to_string(sub_id));
    // The request receives a pointer into `tip_text`, not a copy, so the control must live and its
    // text stay unchanged until the requester has read it. The cast is needed because the field is
    // not const.
    request->lpszText = const_cast<wchar_t*>(tip_text.c_str());
  }

 private:
  void Log(const std::string& event) {
    if (log_) log_->push_back(name_ + ":" + event);
  }

  std::string name_;
  EventLog* log_;
  uint32_t colour_;
  bool hover_ = false;
  bool pressed_ = false;
};

int Count(const EventLog& log, const std::string& entry) {
  int n = 0;
  for (const auto& e : log) n += e == entry;
  return n;
}

// Passing FALSE reads the pending area without erasing the background. The call does not validate
// anything either, so looking does not change what is still due. With nothing pending the
// rectangle is all zeros.
RECT UpdateRect(HWND hwnd) {
  RECT r{};
  ::GetUpdateRect(hwnd, &r, FALSE);
  return r;
}

// EqualRect compares coordinates, so two empty rectangles at different places are not the same.
// Expecting `{}` for nothing marked works because GetUpdateRect then reports zeros.
bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Paints the whole host the way WM_PAINT does, into a canvas.
void PrintHost(ControlHost& host, Canvas& canvas) {
  // The message is sent and so finishes before the function returns. It draws into the canvas
  // whatever the window's update region holds, which lets a test look at the picture without a
  // pending WM_PAINT.
  host.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
}

constexpr uint32_t kHostBackground = Rgb(0x10, 0x20, 0x30);

// --- The click protocol ---

struct MouseStep {
  UINT msg;
  int x, y;
};

struct ClickCase {
  const char* name;
  bool disabled;
  std::vector<MouseStep> steps;
  // Number of commands the host must have received once all the steps are done.
  size_t commands;
};
// GoogleTest finds this overload through the type's namespace and prints the name in place of the
// raw bytes. The other case types have one for the same reason.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickProtocol : public testing::TestWithParam<ClickCase> {};

// The control lies at (50, 40) - (256, 76).
TEST_P(ClickProtocol, ReportsOneCommandOnlyForAClickCompletedOverTheControl) {
  const ClickCase& c = GetParam();
  ControlHost host;
  EventLog log;
  ProbeControl button("b", &log);
  button.Create(&host.manager(), 0, 0, 50, 40, 206, 36, 7, kSomWndVisible);
  if (c.disabled) button.Enable(false);

  for (const MouseStep& step : c.steps) host.Mouse(step.msg, step.x, step.y);

  // Fatal, because the checks that follow index the first command.
  ASSERT_EQ(host.commands().size(), c.commands);
  if (c.commands == 1) {
    EXPECT_EQ(host.commands()[0].id, 7);
    EXPECT_EQ(host.commands()[0].code, 0);
    // The control is no window of its own, so the command carries the object's address where a
    // child window's handle would normally be.
    EXPECT_EQ(host.commands()[0].lparam, reinterpret_cast<LPARAM>(&button));
  }
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(host.manager().captured(), nullptr);
  // Giving the capture back makes the system send WM_CAPTURECHANGED, so the end of a capture can
  // be seen twice. The control may hear of it once at most, and not at all when it was never
  // pressed.
  EXPECT_LE(Count(log, "b:released"), 1);
  if (c.disabled) {
    EXPECT_EQ(Count(log, "b:down"), 0);
  }
}

// The edges are exclusive: 50 + 206 = 256 and 40 + 36 = 76. So (255, 75) is the last pixel inside,
// where coming back still counts as a click, and x = 256 is the first one beside the control.
INSTANTIATE_TEST_SUITE_P(
    Gestures, ClickProtocol,
    testing::Values(
        ClickCase{"ReleaseInside",
                  false,
                  {{WM_MOUSEMOVE, 60, 50}, {WM_LBUTTONDOWN, 60, 50}, {WM_LBUTTONUP, 70, 55}},
                  1},
        ClickCase{"ReleaseOutside",
                  false,
                  {{WM_MOUSEMOVE, 60, 50},
                   {WM_LBUTTONDOWN, 60, 50},
                   {WM_MOUSEMOVE, 300, 200},
                   {WM_LBUTTONUP, 300, 200}},
                  0},
        ClickCase{"LeaveAndComeBackBeforeRelease",
                  false,
                  {{WM_MOUSEMOVE, 60, 50},
                   {WM_LBUTTONDOWN, 60, 50},
                   {WM_MOUSEMOVE, 300, 200},
                   {WM_MOUSEMOVE, 255, 75},
                   {WM_LBUTTONUP, 255, 75}},
                  1},
        ClickCase{"Disabled",
                  true,
                  {{WM_MOUSEMOVE, 60, 50}, {WM_LBUTTONDOWN, 60, 50}, {WM_LBUTTONUP, 60, 50}},
                  0},
        ClickCase{"PressBesideTheControl",
                  false,
                  {{WM_MOUSEMOVE, 256, 50}, {WM_LBUTTONDOWN, 256, 50}, {WM_LBUTTONUP, 256, 50}},
                  0}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(ControlManager, CapturedControlGetsTheReleaseAnywhere) {
  ControlHost host;
  EventLog log;
  ProbeControl button("b", &log);
  button.Create(&host.manager(), 0, 0, 50, 40, 206, 36, 7, kSomWndVisible);
  host.Mouse(WM_MOUSEMOVE, 60, 50);
  host.Mouse(WM_LBUTTONDOWN, 60, 50);
  // The system's capture belongs to the host window, since controls have no handle of their own;
  // the manager remembers which control it stands for.
  EXPECT_EQ(::GetCapture(), host.hwnd());
  EXPECT_EQ(host.manager().captured(), &button);

  host.Mouse(WM_MOUSEMOVE, 390, 290);
  // Hover and capture are tracked apart. Leaving ends the hover, while the pressed control keeps
  // the capture and still gets the release at (390, 290). The leave comes before the release in
  // the log, so no command follows.
  EXPECT_EQ(host.manager().hovered(), nullptr);
  host.Mouse(WM_LBUTTONUP, 390, 290);
  EXPECT_EQ(log, (EventLog{"b:create", "b:move 50,40", "b:size 206x36", "b:enter", "b:down",
                           "b:leave", "b:up", "b:released"}));
  EXPECT_TRUE(host.commands().empty());
  // The move over the control reached the host too; during the capture everything is the
  // control's.
  EXPECT_EQ(host.unhandled(), std::vector<UINT>{WM_MOUSEMOVE});
}

TEST(ControlManager, HoverPressAndLeaveShowTheirStateFrames) {
  // CSomBitmap loads its image in the constructor call below, so GDI+ has to be running first.
  ASSERT_TRUE(skin_fixtures::GdiplusStarted());
  CSomBitmap image(::GetModuleHandleW(nullptr), skin_fixtures::kInstallButtonId, 4);
  ControlHost host;
  ProbeControl button("b", nullptr);
  button.image = &image;
  button.Create(&host.manager(), 0, 0, 10, 10, 206, 36, 5000, kSomWndVisible);

  struct Step {
    MouseStep mouse;
    int frame;
  };
  const Step steps[] = {
      {{WM_MOUSEMOVE, 300, 200}, 0},  // away
      {{WM_MOUSEMOVE, 20, 20}, 1},    // hover
      {{WM_LBUTTONDOWN, 20, 20}, 2},  // pressed
      {{WM_MOUSEMOVE, 300, 200}, 0},  // pressed, but the cursor left
      {{WM_MOUSEMOVE, 30, 30}, 2},    // back on it
      {{WM_LBUTTONUP, 30, 30}, 1},    // released: hover again
  };
  for (const Step& step : steps) {
    // The control remembers its state between steps, so their order matters: the fifth shows the
    // pressed frame again because the press from the third is still held.
    host.Mouse(step.mouse.msg, step.mouse.x, step.mouse.y);
    Canvas canvas(300, 100);
    PrintHost(host, canvas);
    // The control starts at (10, 10), so canvas pixel (17, 13) is pixel (7, 3) of the frame. The
    // pixel at (5, 5) lies outside the control and shows that the host's own background was drawn
    // around it.
    EXPECT_EQ(canvas.At(10 + 7, 10 + 3), skin_fixtures::ButtonPixel(step.frame, 7, 3))
        << "after message " << step.mouse.msg << " at " << step.mouse.x;
    EXPECT_EQ(canvas.At(5, 5), kHostBackground);
  }
  EXPECT_EQ(host.commands().size(), 1u);
}

// --- Order ---

struct OrderCase {
  const char* name;
  bool front_disabled;
  WORD clicked_id;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class FrontToBack : public testing::TestWithParam<OrderCase> {};

// The first registered control is in front: it is painted over the second and gets the
// click where they overlap, unless it is disabled (still painted, but skipped by hit tests).
TEST_P(FrontToBack, FirstRegisteredIsInFront) {
  const OrderCase& c = GetParam();
  ControlHost host;
  ProbeControl front("front", nullptr, Rgb(0xFF, 0, 0));
  ProbeControl back("back", nullptr, Rgb(0, 0, 0xFF));
  front.Create(&host.manager(), 0, 0, 0, 0, 100, 100, 1, kSomWndVisible);
  back.Create(&host.manager(), 0, 0, 50, 50, 100, 100, 2, kSomWndVisible);
  if (c.front_disabled) front.Enable(false);

  // The starting colour differs from both controls and from the host's background, so a pixel that
  // nobody painted cannot pass for a painted one.
  Canvas canvas(200, 200, 0xFF00FF);
  PrintHost(host, canvas);
  // The controls share the square from 50 to 100, so (75, 75) tells which one was painted last.
  // (25, 25) belongs to the front one alone, (125, 125) to the back one alone, and (175, 175) to
  // neither.
  EXPECT_EQ(canvas.At(75, 75), Rgb(0xFF, 0, 0));
  EXPECT_EQ(canvas.At(25, 25), Rgb(0xFF, 0, 0));
  EXPECT_EQ(canvas.At(125, 125), Rgb(0, 0, 0xFF));
  EXPECT_EQ(canvas.At(175, 175), kHostBackground);

  host.Mouse(WM_MOUSEMOVE, 75, 75);
  host.Mouse(WM_LBUTTONDOWN, 75, 75);
  host.Mouse(WM_LBUTTONUP, 75, 75);
  ASSERT_EQ(host.commands().size(), 1u);
  EXPECT_EQ(host.commands()[0].id, c.clicked_id);
}

INSTANTIATE_TEST_SUITE_P(Overlap, FrontToBack,
                         testing::Values(OrderCase{"BothEnabled", false, 1},
                                         OrderCase{"FrontDisabled", true, 2}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Painting transparent controls ---

struct TransparentCase {
  const char* name;
  int cx;
  bool composed_off_screen;
};
void PrintTo(const TransparentCase& c, std::ostream* os) { *os << c.name; }

class TransparentPaint : public testing::TestWithParam<TransparentCase> {};

// A transparent control gets the host background behind it. Up to 1024 x 128 it is composed
// in the shared memory bitmap and copied once; larger ones are drawn straight into the target.
TEST_P(TransparentPaint, ShowsTheHostBackgroundBehindTheControl) {
  const TransparentCase& c = GetParam();
  ControlHost host;
  ProbeControl control("c", nullptr, Rgb(0, 0xFF, 0));
  // Leaving the right half unpainted lets the erased background show there; a fully painted
  // control would hide whether it had been drawn at all.
  control.paint_left_half_only = true;
  control.Create(&host.manager(), 0, 0, 10, 20, c.cx, 40, 3, kSomWndVisible | kSomWndTransparent);

  Canvas canvas(1200, 100, 0xFF00FF);
  host.manager().erased.clear();
  // Only the control's area, so that the host background comes from the control's erase.
  host.manager().PaintControls(canvas.dc(), control.rect());

  // With a width of 200 the green ends at x = 109 and the background runs from 110 to 209. The row
  // 59 is the last one inside, 20 + 40 - 1. The pixels at x = 9, x = 210 and y = 60 must keep the
  // canvas colour, so nothing spills past the control.
  EXPECT_EQ(canvas.At(10, 20), Rgb(0, 0xFF, 0));
  EXPECT_EQ(canvas.At(10 + c.cx / 2 - 1, 59), Rgb(0, 0xFF, 0));
  EXPECT_EQ(canvas.At(10 + c.cx / 2, 20), kHostBackground);
  EXPECT_EQ(canvas.At(10 + c.cx - 1, 59), kHostBackground);
  EXPECT_EQ(canvas.At(10 + c.cx, 20), 0xFF00FFu);
  EXPECT_EQ(canvas.At(9, 20), 0xFF00FFu);
  EXPECT_EQ(canvas.At(10, 60), 0xFF00FFu);

  ASSERT_EQ(host.manager().erased.size(), 1u);
  EXPECT_TRUE(SameRect(host.manager().erased[0].rect, control.rect()));
  // The DC that was asked to erase tells the two ways apart: another DC than the canvas means
  // composing off screen, the canvas itself means drawing directly. At 1100 the width passes the
  // 1024 limit, though the height of 40 would fit.
  EXPECT_EQ(host.manager().erased[0].dc != canvas.dc(), c.composed_off_screen);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TransparentPaint,
                         testing::Values(TransparentCase{"FitsTheSharedBitmap", 200, true},
                                         TransparentCase{"WiderThanTheSharedBitmap", 1100, false}),
                         [](const testing::TestParamInfo<TransparentCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Invalidation ---

struct InvalidateCase {
  const char* name;
  bool visible;
  bool has_rect;
  RECT rect;      // relative to the control at (40, 30), 100 x 50
  RECT expected;  // host coordinates; empty: nothing marked
};
void PrintTo(const InvalidateCase& c, std::ostream* os) { *os << c.name; }

class Invalidation : public testing::TestWithParam<InvalidateCase> {};

TEST_P(Invalidation, MarksTheControlsAreaInTheHost) {
  const InvalidateCase& c = GetParam();
  ControlHost host;
  ProbeControl control("c", nullptr);
  control.Create(&host.manager(), 0, 0, 40, 30, 100, 50, 3, c.visible ? kSomWndVisible : 0u);
  // With direct painting on, Invalidate could paint at once and leave no area to read. The
  // validation that follows clears what creating the window and the control had marked.
  host.manager().SuspendDirectPaint();
  ::ValidateRect(host.hwnd(), nullptr);

  control.Invalidate(c.has_rect ? &c.rect : nullptr, 0);
  const RECT marked = UpdateRect(host.hwnd());
  EXPECT_TRUE(SameRect(marked, c.expected)) << Describe(marked);
  EXPECT_TRUE(control.painted_parts.empty());
}

// The control's corner (40, 30) is added first, then the result is cut to its area (40, 30) -
// (140, 80). The part {90, 40, 200, 200} becomes {130, 70, 240, 230} and ends at (140, 80). The
// part from (200, 200) lands at (240, 230), outside, so nothing is marked.
INSTANTIATE_TEST_SUITE_P(
    Areas, Invalidation,
    testing::Values(
        InvalidateCase{"WholeControl", true, false, {}, {40, 30, 140, 80}},
        InvalidateCase{"PartMovedIntoHost", true, true, {10, 5, 20, 15}, {50, 35, 60, 45}},
        InvalidateCase{"PartClippedToControl", true, true, {90, 40, 200, 200}, {130, 70, 140, 80}},
        InvalidateCase{"PartOutside", true, true, {200, 200, 300, 300}, {}},
        InvalidateCase{"HiddenControl", false, false, {}, {}}),
    [](const testing::TestParamInfo<InvalidateCase>& info) {
      return std::string(info.param.name);
    });

TEST(ControlManager, DirectPaintRepaintsAtOnceWithThePartHint) {
  ControlHost host;
  ProbeControl opaque("o", nullptr);
  ProbeControl transparent("t", nullptr);
  opaque.Create(&host.manager(), 0, 0, 0, 0, 50, 50, 1, kSomWndVisible);
  transparent.Create(&host.manager(), 0, 0, 100, 0, 50, 50, 2, kSomWndVisible | kSomWndTransparent);
  host.manager().erased.clear();

  opaque.Invalidate(nullptr, 3);
  // The list was not emptied after Create, so an exact match shows two things: creating the
  // control painted nothing at once, and Invalidate painted once before returning, with the hint
  // 3.
  EXPECT_EQ(opaque.painted_parts, std::vector<int>{3});
  EXPECT_TRUE(host.manager().erased.empty());

  transparent.Invalidate(nullptr, 2);
  EXPECT_EQ(transparent.painted_parts, std::vector<int>{2});
  // Only the transparent control needs the host's background first, limited to its own rectangle.
  // An opaque one covers its area itself, so erasing would be wasted and could flicker.
  ASSERT_EQ(host.manager().erased.size(), 1u);
  EXPECT_TRUE(SameRect(host.manager().erased[0].rect, transparent.rect()));
}

TEST(ControlManager, ResumingDirectPaintPaintsWhatWasMarked) {
  ControlHost host;
  ProbeControl control("c", nullptr);
  control.Create(&host.manager(), 0, 0, 20, 20, 50, 50, 1, kSomWndVisible);
  ::ValidateRect(host.hwnd(), nullptr);
  host.manager().SuspendDirectPaint();
  // The hint 4 is lost on this path. The update region remembers an area and no part, so the later
  // paint arrives with part 0, meaning the whole control.
  control.Invalidate(nullptr, 4);
  EXPECT_TRUE(control.painted_parts.empty());

  host.manager().ResumeDirectPaint();
  // Through WM_PAINT, which paints whole controls.
  EXPECT_EQ(control.painted_parts, std::vector<int>{0});
  // An area still pending here would be painted a second time by the next WM_PAINT.
  RECT left = UpdateRect(host.hwnd());
  EXPECT_TRUE(::IsRectEmpty(&left)) << Describe(left);
}

// A window still being built is not on the screen: what its controls change is drawn once,
// by the first WM_PAINT after it appears, in the latest state.
TEST(ControlManager, HiddenHostOnlyMarksAndPaintsOnceShown) {
  ControlHost host;
  ProbeControl control("c", nullptr);
  ::ShowWindow(host.hwnd(), SW_HIDE);
  control.Create(&host.manager(), 0, 0, 20, 20, 50, 50, 1, kSomWndVisible);
  // Creation, this change and the move below come to a single paint once the host is shown. Direct
  // painting is not suspended here; the hidden host alone must hold it back.
  control.Invalidate(nullptr, 4);
  host.manager().SetControlPos(&control, 30, 25);
  EXPECT_TRUE(control.painted_parts.empty());

  // Showing a window makes all of it due for painting.
  ::ShowWindow(host.hwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(host.hwnd());
  EXPECT_EQ(control.painted_parts, std::vector<int>{0});
  control.Invalidate(nullptr, 5);
  EXPECT_EQ(control.painted_parts, (std::vector<int>{0, 5}));
}

TEST(ControlManager, HidingAControlRepaintsItsAreaWithTheBackground) {
  ControlHost host;
  ProbeControl control("c", nullptr);
  control.Create(&host.manager(), 0, 0, 20, 20, 50, 50, 1, kSomWndVisible);
  host.manager().erased.clear();

  // Hiding leaves the control's rectangle as it was, so the area to restore can still be read from
  // it afterwards. One erase is enough, and the control itself must not be painted.
  EXPECT_TRUE(control.Show(false));
  ASSERT_EQ(host.manager().erased.size(), 1u);
  EXPECT_TRUE(SameRect(host.manager().erased[0].rect, control.rect()));
  EXPECT_TRUE(control.painted_parts.empty());
  // Hidden, it is neither painted nor hit.
  Canvas canvas(100, 100);
  PrintHost(host, canvas);
  EXPECT_EQ(canvas.At(40, 40), kHostBackground);
  EXPECT_EQ(host.manager().HitTest(POINT{40, 40}), nullptr);
}

struct MoveCase {
  const char* name;
  int x, y, cx, cy;
  EventLog events;
  RECT marked;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class Moving : public testing::TestWithParam<MoveCase> {};

// From (10, 10), 50 x 20: the old and new areas are marked; OnMove and OnSize only for what
// changed.
TEST_P(Moving, TellsTheControlAndMarksBothAreas) {
  const MoveCase& c = GetParam();
  ControlHost host;
  EventLog log;
  ProbeControl control("c", &log);
  control.Create(&host.manager(), 0, 0, 10, 10, 50, 20, 1, kSomWndVisible);
  host.manager().SuspendDirectPaint();
  ::ValidateRect(host.hwnd(), nullptr);
  // Creation has already logged its own create, move and size events; without this they would
  // count as results of the call under test.
  log.clear();

  host.manager().SetControlRect(&control, c.x, c.y, c.cx, c.cy);
  EXPECT_EQ(log, c.events);
  EXPECT_TRUE(SameRect(control.rect(), RECT{c.x, c.y, c.x + c.cx, c.y + c.cy}));
  const RECT marked = UpdateRect(host.hwnd());
  EXPECT_TRUE(SameRect(marked, c.marked)) << Describe(marked);
}

// GetUpdateRect gives the bounds of everything marked. For "Moved", {10, 10, 60, 30} and {30, 15,
// 80, 35} join to {10, 10, 80, 35}. For "Both", the small new area {0, 0, 5, 5} and the old one
// give {0, 0, 60, 30}, including the unmarked gap between them.
INSTANTIATE_TEST_SUITE_P(
    Changes, Moving,
    testing::Values(MoveCase{"Unchanged", 10, 10, 50, 20, {}, {}},
                    MoveCase{"Moved", 30, 15, 50, 20, {"c:move 30,15"}, {10, 10, 80, 35}},
                    MoveCase{"Resized", 10, 10, 60, 25, {"c:size 60x25"}, {10, 10, 70, 35}},
                    MoveCase{"Both", 0, 0, 5, 5, {"c:move 0,0", "c:size 5x5"}, {0, 0, 60, 30}}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// --- The tick ---

struct TickCase {
  const char* name;
  bool captured;
  bool hover_ends;
};
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class Tick : public testing::TestWithParam<TickCase> {};

// The host lies far off the screen, so the cursor is outside it whatever else happens.
TEST_P(Tick, EndsHoverWhenTheCursorIsOutsideAndTicksEveryControlInOrder) {
  const TickCase& c = GetParam();
  ControlHost host(-5000, -5000, 300, 200);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  RECT window{};
  ::GetWindowRect(host.hwnd(), &window);
  // A precondition, not a result: with the real cursor over the host, the tick would have no
  // reason to end the hover.
  ASSERT_FALSE(::PtInRect(&window, cursor));

  EventLog log;
  ProbeControl first("a", &log);
  ProbeControl second("b", &log);
  first.Create(&host.manager(), 0, 0, 0, 0, 50, 50, 1, kSomWndVisible);
  second.Create(&host.manager(), 0, 0, 100, 0, 50, 50, 2, kSomWndVisible);
  // The message claims a position the real cursor does not have, and the manager believes it, so
  // the hover starts. The tick then looks at the real cursor and finds it outside.
  host.Mouse(WM_MOUSEMOVE, 10, 10);
  if (c.captured) host.Mouse(WM_LBUTTONDOWN, 10, 10);
  ASSERT_EQ(host.manager().hovered(), &first);
  log.clear();

  EXPECT_EQ(host.Send(WM_TIMER, CSomWndManager::kTickTimerId), 0);
  EventLog expected;
  // While a control holds the capture the tick leaves the hover alone, so a press in progress is
  // not turned into one that ends without a click. Both controls are ticked either way, in the
  // order they were registered.
  if (c.hover_ends) expected.push_back("a:leave");
  expected.push_back("a:tick");
  expected.push_back("b:tick");
  EXPECT_EQ(log, expected);
  EXPECT_EQ(host.manager().hovered(), c.hover_ends ? nullptr : &first);
}

INSTANTIATE_TEST_SUITE_P(States, Tick,
                         testing::Values(TickCase{"Hovered", false, true},
                                         TickCase{"HoveredAndCaptured", true, false}),
                         [](const testing::TestParamInfo<TickCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Leaving ---

TEST(ControlManager, DestroyingTheHostEndsCaptureOnceAndDetachesTheControls) {
  EventLog log;
  ProbeControl button("b", &log);
  ProbeControl other("o", &log);
  ControlHost host;
  button.Create(&host.manager(), 0, 0, 10, 10, 50, 50, 1, kSomWndVisible);
  other.Create(&host.manager(), 0, 0, 100, 10, 50, 50, 2, kSomWndVisible);
  host.Mouse(WM_MOUSEMOVE, 20, 20);
  host.Mouse(WM_LBUTTONDOWN, 20, 20);
  log.clear();

  // The press is still held at this point. The leave clears the hover before the capture ends, so
  // OnCaptureReleased finds the press without a hover and stays silent. Both controls are told of
  // the destruction, in registration order.
  host.Destroy();
  // Hover ends first, so the capture's end reports no click.
  EXPECT_EQ(log, (EventLog{"b:leave", "b:released", "b:destroy", "o:destroy"}));
  EXPECT_TRUE(host.commands().empty());
  EXPECT_EQ(::GetCapture(), nullptr);
  // The control objects outlive the host here, so each must be back in its unattached state; a
  // manager pointer left in one would refer to a host that is gone. The casts give the braced list
  // a single element type.
  for (const CSomWnd* control : {static_cast<CSomWnd*>(&button), static_cast<CSomWnd*>(&other)}) {
    EXPECT_EQ(control->manager(), nullptr);
    EXPECT_EQ(control->flags(), 0u);
    EXPECT_EQ(control->id(), 0);
    EXPECT_TRUE(::IsRectEmpty(&control->rect()));
  }
  EXPECT_TRUE(host.manager().controls().empty());
  EXPECT_EQ(host.manager().host(), nullptr);
  EXPECT_EQ(host.manager().captured(), nullptr);
  EXPECT_EQ(host.manager().hovered(), nullptr);
}

TEST(ControlManager, RemovingAPressedControlEndsItsCaptureWithoutAClick) {
  ControlHost host;
  EventLog log;
  ProbeControl button("b", &log);
  button.Create(&host.manager(), 0, 0, 10, 10, 50, 50, 1, kSomWndVisible);
  host.Mouse(WM_MOUSEMOVE, 20, 20);
  host.Mouse(WM_LBUTTONDOWN, 20, 20);
  log.clear();

  host.manager().RemoveControl(&button);
  // Removal ends hover and capture in the same order as the host's destruction but sends no
  // destroy event. The log holds exactly these two entries.
  EXPECT_EQ(log, (EventLog{"b:leave", "b:released"}));
  EXPECT_TRUE(host.commands().empty());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_TRUE(host.manager().controls().empty());
  // The release that belongs to the interrupted press still arrives. It must not reach the removed
  // control, so the log stays at two entries.
  host.Mouse(WM_LBUTTONUP, 20, 20);
  EXPECT_EQ(log.size(), 2u);
}

class CursorControl : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  int answer = 0;
  int asked = 0;
  int OnSetCursor(POINT /*pt*/) override {
    ++asked;
    return answer;
  }
};

// The control holding the capture is asked wherever the cursor is; its answer decides
// whether the host's class cursor applies.
TEST(ControlManager, CapturedControlChoosesTheCursor) {
  // Each answer gets a fresh host and control, so the count of questions starts again at 0.
  for (int answer : {0, 1}) {
    ControlHost host;
    CursorControl control("c", nullptr);
    control.answer = answer;
    control.Create(&host.manager(), 0, 0, 0, 0, 50, 50, 1, kSomWndVisible);
    host.Mouse(WM_MOUSEMOVE, 10, 10);
    host.Mouse(WM_LBUTTONDOWN, 10, 10);
    // WM_SETCURSOR carries the window, a hit-test code and the triggering message but no position.
    // Because the control holds the capture from the press above, it is asked wherever the real
    // cursor may be.
    const LRESULT result = host.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(host.hwnd()),
                                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(control.asked, 1);
    // With the answer 0 the message goes on to the default handling, whose result is not the
    // manager's to promise, so it is left unchecked.
    if (answer) {
      EXPECT_EQ(result, TRUE);
    }
    host.Mouse(WM_LBUTTONUP, 10, 10);
  }
}

// --- Tooltips ---

class RecordingToolTip : public IToolTipWindow {
 public:
  struct Added {
    UINT id;
    RECT rect;
  };
  std::vector<Added> added;
  std::vector<UINT> removed;
  // The rectangle is copied, as the reference need not outlast the call.
  void AddTool(UINT tool_id, const RECT& rect) override { added.push_back({tool_id, rect}); }
  void RemoveTool(UINT tool_id) override { removed.push_back(tool_id); }
};

// Ids run from 1, since 0 is the answer for a refusal. A tool is known by its control together
// with the sub id, so registering `a` with 0 twice is refused, and the count of two additions
// shows that the tooltip was not told of it.
TEST(ControlManager, ToolRegistryHandsOutTheSmallestFreeIdAndPlacesToolsInTheHost) {
  ControlHost host;
  RecordingToolTip tooltip;
  host.manager().SetToolTipWindow(&tooltip);
  ProbeControl a("a", nullptr);
  ProbeControl b("b", nullptr);
  a.Create(&host.manager(), 0, 0, 20, 30, 50, 40, 1, kSomWndVisible);
  b.Create(&host.manager(), 0, 0, 100, 10, 50, 40, 2, kSomWndVisible);

  EXPECT_EQ(host.manager().AddTool(&a, 0, nullptr), 1u);
  EXPECT_EQ(host.manager().AddTool(&a, 0, nullptr), 0u);
  const RECT part{1, 2, 3, 4};
  EXPECT_EQ(host.manager().AddTool(&b, 5, &part), 2u);
  ASSERT_EQ(tooltip.added.size(), 2u);
  EXPECT_TRUE(SameRect(tooltip.added[0].rect, a.rect()));
  // The part is given relative to its control: {1, 2, 3, 4} moved by the corner (100, 10) is {101,
  // 12, 103, 14}. A null part stands for the control's whole rectangle, as with the first tool.
  EXPECT_TRUE(SameRect(tooltip.added[1].rect, RECT{101, 12, 103, 14}));

  // Removing the tools of `a` frees id 1, which the next registration takes over although it comes
  // from `b`. With 1 and 2 in use again, `a` then gets 3.
  host.manager().RemoveTool(&a);
  EXPECT_EQ(tooltip.removed, std::vector<UINT>{1});
  EXPECT_EQ(host.manager().AddTool(&b, 6, nullptr), 1u);
  EXPECT_EQ(host.manager().AddTool(&a, 0, nullptr), 3u);
}

struct TipRequestCase {
  const char* name;
  UINT_PTR tool_id;
  UINT flags;
  bool answered;
};
void PrintTo(const TipRequestCase& c, std::ostream* os) { *os << c.name; }

class ToolTipText : public testing::TestWithParam<TipRequestCase> {};

TEST_P(ToolTipText, GoesToTheControlOfTheTool) {
  const TipRequestCase& c = GetParam();
  ControlHost host;
  EventLog log;
  ProbeControl control("c", &log);
  control.Create(&host.manager(), 0, 0, 0, 0, 50, 50, 1, kSomWndVisible);
  // The two numbers differ on purpose: the system knows the tool as 1, while the control must be
  // asked with its own sub id 4.
  ASSERT_EQ(host.manager().AddTool(&control, 4, nullptr), 1u);
  log.clear();

  NMTTDISPINFOW request{};
  request.hdr.code = TTN_GETDISPINFOW;
  request.hdr.idFrom = c.tool_id;
  request.uFlags = c.flags;
  host.Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));

  EXPECT_EQ(log, c.answered ? EventLog{"c:tip 4"} : EventLog{});
  // A request the manager does not answer has to be passed on, so the host sees the one WM_NOTIFY
  // among its unhandled messages.
  EXPECT_EQ(host.unhandled().size(), c.answered ? 0u : 1u);
  if (c.answered) {
    EXPECT_STREQ(request.lpszText, L"tip");
  }
}

// TTF_IDISHWND says that the id field holds a window handle. The last case therefore has to be
// turned away although its value 1 equals a registered tool's id.
INSTANTIATE_TEST_SUITE_P(Requests, ToolTipText,
                         testing::Values(TipRequestCase{"RegisteredTool", 1, 0, true},
                                         TipRequestCase{"UnknownTool", 2, 0, false},
                                         TipRequestCase{"WindowTool", 1, TTF_IDISHWND, false}),
                         [](const testing::TestParamInfo<TipRequestCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace toolkit
