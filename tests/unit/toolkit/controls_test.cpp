// The clickable controls in a real host window driven by mouse messages: button state
// frames and clicks, check box states, link texts, tooltips, and the two-layer progress bar,
// with what the host paints read back from a canvas.
#include <functional>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls_test_host.h"
#include "ui/toolkit/link_opener.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_button3.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/som_button_dropdown.h"
#include "ui/toolkit/som_button_icon.h"
#include "ui/toolkit/som_button_path.h"
#include "ui/toolkit/som_check.h"
#include "ui/toolkit/som_progress.h"
#include "ui/toolkit/som_text.h"
#include "ui/toolkit/som_text_measure.h"
#include "ui/toolkit/tooltip_impl.h"
#include "ui/toolkit/tooltip_window.h"

namespace toolkit {
namespace {

using controls_test::Canvas;
using controls_test::Command;
using controls_test::kHostBackground;
using controls_test::Rgb;
using controls_test::TestHost;
using controls_test::TestImages;

// For controls created with a size of 0 x 0 that take their size from their image or caption.
constexpr uint32_t kVisibleAutoSize = kSomWndVisible | kSomWndAutoSize;

// A COLORREF (0x00BBGGRR) as a canvas pixel reads (0x00RRGGBB).
uint32_t PixelOf(COLORREF colour) {
  // RGB(255, 255, 0) is the COLORREF 0x0000FFFF and comes out as 0x00FFFF00.
  return Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

// Whether any pixel of `area` has exactly `colour`.
bool HasColour(const Canvas& canvas, const RECT& area, uint32_t colour) {
  // The right and bottom edges are exclusive, as in any RECT. The match is exact, so the blended
  // pixels at the edge of a smoothed glyph don't count; one fully coloured pixel is enough.
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (canvas.At(x, y) == colour) return true;
    }
  }
  return false;
}

// The bounds of the pixels of `area` that are not `ground`; empty when there are none.
RECT InkBounds(const Canvas& canvas, const RECT& area, uint32_t ground) {
  // Starts inside out, with left at the area's right edge and right at its left edge, so that the
  // first ink pixel sets all four sides. A single pixel at (7, 3) gives {7, 3, 8, 4}.
  RECT ink{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (canvas.At(x, y) == ground) continue;
      ink.left = std::min<LONG>(ink.left, x);
      ink.top = std::min<LONG>(ink.top, y);
      // One past the pixel, since the right and bottom of a RECT are exclusive.
      ink.right = std::max<LONG>(ink.right, x + 1);
      ink.bottom = std::max<LONG>(ink.bottom, y + 1);
    }
  }
  // Without ink the bounds are still inside out. Returning a zeroed RECT lets callers compare the
  // result with RECT{}.
  if (ink.left >= ink.right) return RECT{};
  return ink;
}

// Frame colours of the four-frame state images.
constexpr uint32_t kNormal = Rgb(200, 0, 0);
constexpr uint32_t kHover = Rgb(0, 200, 0);
constexpr uint32_t kPressed = Rgb(0, 0, 200);
constexpr uint32_t kDisabled = Rgb(120, 120, 120);
// The position in this list is the frame number: 0 at rest, 1 hover, 2 pressed, 3 disabled.
// Reordering it changes what the state tests expect.
const std::vector<uint32_t> kStateColours = {kNormal, kHover, kPressed, kDisabled};

// ---------------------------------------------------------------------------------------
// CSomButton3: state frames and the click protocol.

class ImageButton : public testing::Test {
 protected:
  static constexpr int kId = 42;
  // The image is set before Create, which gets a size of 0 x 0, so the button at (10, 10) takes
  // one 20 x 10 frame and covers x 10 to 29 and y 10 to 19. The tests' points (15, 15) and (80,
  // 50) lie inside and outside it.
  void SetUp() override {
    ASSERT_TRUE(host.window());
    button.SetImage(image.get());
    button.Create(&host.manager(), 0, 0, 10, 10, 0, 0, kId, kVisibleAutoSize);
  }
  // Paints the host afresh on each call, so the pixel reflects the state at that moment and not an
  // earlier paint.
  uint32_t Shown() const { return host.Render()->At(15, 15); }
  std::vector<Command> Clicks() const { return host.commands(); }

  // Members are built in declaration order, and image is made through images, so images has to
  // stay above it.
  TestImages images;
  std::unique_ptr<CSomBitmap> image = images.Frames(20, 10, kStateColours);
  CSomButton3 button;
  // Stays uncreated, and so out of the host, except in the test that needs a second control under
  // the first.
  CSomButton3 behind;
  // Last, so that its window goes before the controls it hosts.
  TestHost host{120, 60};
};

TEST_F(ImageButton, TakesTheSizeOfOneFrame) {
  EXPECT_TRUE(SameRect(button.rect(), RECT{10, 10, 30, 20}));
  EXPECT_TRUE(button.IsTransparent());
}

TEST_F(ImageButton, ShowsTheFrameOfEachState) {
  // The steps build on each other: each starts from the mouse and button state that the one before
  // it left. The cursor dragged off and back shows the pressed frame again without a new press,
  // because the button is still held from the third step.
  struct Step {
    const char* what;
    std::function<void()> act;
    uint32_t frame;
  } steps[] = {
      {"at rest", [] {}, kNormal},
      {"cursor over it", [&] { host.Move(15, 15); }, kHover},
      {"pressed", [&] { host.Down(15, 15); }, kPressed},
      {"pressed, cursor dragged off", [&] { host.Move(80, 50); }, kNormal},
      {"pressed, cursor back", [&] { host.Move(16, 16); }, kPressed},
      {"released", [&] { host.Up(16, 16); }, kHover},
      {"cursor gone", [&] { host.Move(80, 50); }, kNormal},
      {"disabled", [&] { button.Enable(false); }, kDisabled},
      {"disabled, cursor over it", [&] { host.Move(15, 15); }, kDisabled},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Shown(), step.frame) << step.what;
  }
  // Around the button the host's own background shows.
  EXPECT_EQ(host.Render()->At(5, 5), kHostBackground);
}

struct Gesture {
  const char* name;
  std::function<void(TestHost&)> act;
  size_t clicks;
};

// Each row gets a fresh fixture, so no press, capture or command carries over from one gesture to
// the next.
class ImageButtonGestures : public ImageButton, public testing::WithParamInterface<Gesture> {};

// A click is complete when both the press and the release fall on the button; what the cursor does
// in between doesn't matter.
TEST_P(ImageButtonGestures, ReportOneCommandPerCompletedClick) {
  GetParam().act(host);
  ASSERT_EQ(host.commands().size(), GetParam().clicks);
  for (const Command& command : host.commands()) {
    EXPECT_EQ(command.id, kId);
    EXPECT_EQ(command.code, 0);
    // The command carries the address of the CSomWnd base. The cast to that base comes before the
    // cast to an integer, because a base subobject need not share the address of the whole object.
    EXPECT_EQ(command.source, reinterpret_cast<LPARAM>(static_cast<CSomWnd*>(&button)));
  }
  // Checked after every gesture, including those that send no command: a release off the button
  // must still give up the capture and the pressed state, or later mouse messages would keep going
  // to this button.
  EXPECT_EQ(host.manager().captured(), nullptr);
  EXPECT_FALSE(button.pressed());
}

const Gesture kGestures[] = {
    {"click", [](TestHost& h) { h.Click(15, 15); }, 1},
    {"two clicks",
     [](TestHost& h) {
       h.Click(15, 15);
       h.Click(12, 18);
     },
     2},
    {"double click",
     [](TestHost& h) {
       h.Click(15, 15);
       // The second press arrives as a double click instead of a plain button press. It has to
       // count as a press too, or fast clicking would lose every other command.
       h.DoubleClick(15, 15);
       h.Up(15, 15);
     },
     2},
    {"released off the button",
     [](TestHost& h) {
       h.Move(15, 15);
       h.Down(15, 15);
       h.Move(80, 50);
       h.Up(80, 50);
     },
     0},
    {"dragged off and back",
     [](TestHost& h) {
       h.Move(15, 15);
       h.Down(15, 15);
       h.Move(80, 50);
       // Back on the button, but at another point than the press. The release needn't hit the same
       // pixel, only the same control.
       h.Move(25, 12);
       h.Up(25, 12);
     },
     1},
    {"pressed elsewhere, released on it",
     [](TestHost& h) {
       // This press lands on bare host background, so the button never becomes pressed and the
       // later release over it completes nothing.
       h.Move(80, 50);
       h.Down(80, 50);
       h.Move(15, 15);
       h.Up(15, 15);
     },
     0},
};

INSTANTIATE_TEST_SUITE_P(Mouse, ImageButtonGestures, testing::ValuesIn(kGestures),
                         controls_test::NameOfRow());

TEST_F(ImageButton, DisabledTakesNoInputAndLetsTheControlBehindHaveIt) {
  behind.SetImage(image.get());
  // Created second at the same place, so it lies behind the first button and is fully covered by
  // it. The click can reach it only if hit testing passes over the disabled button in front.
  behind.Create(&host.manager(), 0, 0, 10, 10, 0, 0, 7, kVisibleAutoSize);
  button.Enable(false);
  host.Click(15, 15);
  ASSERT_EQ(host.commands().size(), 1u);
  EXPECT_EQ(host.commands()[0].id, 7);
  // The cursor is over the disabled button, yet it isn't hovered; the mouse messages went to the
  // control behind.
  EXPECT_FALSE(button.hover());
  EXPECT_EQ(Shown(), kDisabled);  // still painted, in front
}

// ---------------------------------------------------------------------------------------
// CSomButton4 and its descendants: size, frames, caption.

constexpr COLORREF kCaptionColour = RGB(255, 255, 0);

// Each test declares its controls before its host, so that the window goes first.
class SkinnedButton : public testing::Test {
 protected:
  TestImages images;
  // Four 45 x 30 frames of one colour each.
  std::unique_ptr<CSomBitmap> background = images.Frames(45, 30, kStateColours);
};

// An auto-sized button is as wide as its caption plus 20, but at least one 45 x 30 frame. The
// caption is set after Create, so these checks also show that a new caption resizes the button.
TEST_F(SkinnedButton, SizesToCaptionButAtLeastOneFrame) {
  const std::wstring short_caption = L"OK";
  const std::wstring long_caption = L"A rather long caption";
  const int long_width = MeasureText(Skin().Font(0), long_caption).cx;
  // Ensures that the long caption really exceeds the minimum. If the font measured 0, the button
  // would stay at the frame width and the comparison below would test nothing about the caption.
  ASSERT_GT(long_width + 20, 45) << "the font measures nothing";

  CSomButton4 small, wide, fixed;
  TestHost host{320, 80};
  small.SetBackground(background.get());
  small.Create(&host.manager(), 0, 0, 0, 0, 0, 0, 1, kVisibleAutoSize);
  small.SetCaption(short_caption);
  EXPECT_TRUE(SameRect(small.rect(), RECT{0, 0, 45, 30}));

  wide.SetBackground(background.get());
  wide.Create(&host.manager(), 0, 0, 0, 40, 0, 0, 2, kVisibleAutoSize);
  wide.SetCaption(long_caption);
  // The 20 extra pixels are 10 on each side, hence content_x of 10. A caption measuring 130 would
  // put the right edge at 150.
  EXPECT_TRUE(SameRect(wide.rect(), RECT{0, 40, long_width + 20, 70}));
  EXPECT_EQ(wide.content_x(), 10);

  fixed.SetBackground(background.get());
  fixed.Create(&host.manager(), 0, 0, 100, 0, 206, 36, 3, kSomWndVisible);
  fixed.SetCaption(short_caption);
  // Without kSomWndAutoSize the size given to Create stays, whatever the caption: 100 + 206 is
  // 306.
  EXPECT_TRUE(SameRect(fixed.rect(), RECT{100, 0, 306, 36}));
}

// The same mouse steps go to a plain button and a link-style one. The plain one changes frame; the
// link stays on frame 0 even while pressed, but still reports its click.
TEST_F(SkinnedButton, BackgroundShowsTheStateUnlessLinkStyle) {
  CSomButton4 button, link;
  TestHost host{300, 80};
  button.SetBackground(background.get());
  button.Create(&host.manager(), 0, 0, 10, 10, 60, 30, 5, kSomWndVisible);
  link.SetBackground(background.get());
  link.set_link_style(true);
  link.Create(&host.manager(), 0, 0, 100, 10, 60, 30, 6, kSomWndVisible);

  host.Move(12, 12);
  host.Down(12, 12);
  EXPECT_EQ(host.Render()->At(12, 12), kPressed);
  host.Up(12, 12);
  host.Move(102, 12);
  host.Down(102, 12);
  // Rendered while the link is held down and the cursor has left the plain button, so both should
  // show the normal frame at this moment.
  auto canvas = host.Render();
  EXPECT_EQ(canvas->At(12, 12), kNormal);
  EXPECT_EQ(canvas->At(102, 12), kNormal);
  host.Up(102, 12);
  EXPECT_EQ(host.commands().size(), 2u);

  // A result of 1 means that the control has set the cursor itself, 0 that it leaves the choice to
  // others. The cursor is read straight after the link's call, before the plain button's call
  // could affect it. LoadCursorW returns the same shared handle for a system cursor each time, so
  // the handles can be compared.
  EXPECT_EQ(link.OnSetCursor(POINT{1, 1}), 1);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(button.OnSetCursor(POINT{1, 1}), 0);
}

// Looks for the caption colour rather than for fixed pixels, so the result doesn't depend on where
// the font puts its strokes. The disabled state has to change both the text colour and the
// background frame.
TEST_F(SkinnedButton, DisabledCaptionIsGrey) {
  CSomButton4 button;
  TestHost host{300, 80};
  button.SetBackground(background.get());
  button.SetTextColor(kCaptionColour);
  button.Create(&host.manager(), 0, 0, 0, 0, 200, 30, 5, kSomWndVisible);
  button.SetCaption(L"Install now");
  const RECT area{0, 0, 200, 30};

  auto enabled = host.Render();
  EXPECT_TRUE(HasColour(*enabled, area, PixelOf(kCaptionColour)));
  button.Enable(false);
  auto disabled = host.Render();
  EXPECT_FALSE(HasColour(*disabled, area, PixelOf(kCaptionColour)));
  EXPECT_TRUE(HasColour(*disabled, area, PixelOf(CSomButton4::kDisabledTextColour)));
  EXPECT_EQ(disabled->At(1, 1), kDisabled);
}

TEST_F(SkinnedButton, WithoutBackgroundDrawsNoCaption) {
  CSomButton4 button;
  TestHost host{300, 80};
  button.SetTextColor(kCaptionColour);
  button.Create(&host.manager(), 0, 0, 0, 0, 200, 30, 5, kSomWndVisible);
  button.SetCaption(L"Install now");
  // Equal to an empty RECT only if the whole area still has the host's colour: with no background
  // image neither the caption nor anything else is painted.
  EXPECT_TRUE(SameRect(InkBounds(*host.Render(), RECT{0, 0, 200, 30}, kHostBackground), RECT{}));
}

// One button has its icon on the right, the other on the left, which is the default. Both have no
// background image, so the gaps around icon and text show the host's colour and can be measured.
TEST_F(SkinnedButton, IconButtonPlacesIconAndCaption) {
  constexpr int kIconWidth = 22;
  auto chevron = images.Frames(kIconWidth, 16, kStateColours);
  const std::wstring caption = L"Options";
  const int text_width = MeasureText(Skin().Font(0), caption).cx;

  CIconButton right, left;
  TestHost host{300, 80};
  right.set_icon_left(false);
  right.SetTextColor(kCaptionColour);
  right.Create(&host.manager(), 0, 0, 0, 0, 80, 22, 5001, kVisibleAutoSize);
  right.SetIcon(chevron.get(), 0);
  right.SetCaption(caption);
  // The 15 extra pixels include the 5 between the icon and the right edge and the 4 between the
  // caption and the icon. The height of 22 given to Create stays.
  EXPECT_TRUE(SameRect(right.rect(), RECT{0, 0, kIconWidth + text_width + 15, 22}));
  EXPECT_EQ(right.tip_text(), caption);

  left.SetTextColor(kCaptionColour);
  left.Create(&host.manager(), 0, 0, 0, 40, 80, 22, 5002, kVisibleAutoSize);
  left.SetIcon(chevron.get(), 0);
  left.SetCaption(caption);

  auto canvas = host.Render();
  // Taken from the width after auto-sizing, not from the 80 passed to Create: the icon ends 5
  // pixels before the right edge.
  const int icon_x = right.width() - kIconWidth - 5;
  // The pixels on either side of the icon's left edge pin its position; row 11 is the middle of
  // the 22 pixel high button.
  EXPECT_EQ(canvas->At(icon_x + 1, 11), kNormal);
  EXPECT_EQ(canvas->At(icon_x - 1, 11), kHostBackground);
  // Right-aligned, ending 4 pixels before the icon (the last glyph's ink may stop short).
  const RECT ink = InkBounds(*canvas, RECT{0, 0, icon_x, 22}, kHostBackground);
  EXPECT_LE(ink.right, icon_x - 4);
  // The caption may end up to 3 pixels short of its limit. The lower bound keeps a left-aligned or
  // missing caption from passing.
  EXPECT_GE(ink.right, icon_x - 4 - 3);

  EXPECT_EQ(canvas->At(5 + 1, 40 + 11), kNormal);
  const RECT left_ink =
      InkBounds(*canvas, RECT{5 + kIconWidth, 40, left.width(), 62}, kHostBackground);
  // On the left the icon covers x 5 to 26 and the caption starts at 32, which is 22 + 10, give or
  // take the blank space before the first glyph: ink may begin between 32 and 35.
  EXPECT_GE(left_ink.left, kIconWidth + 10);
  EXPECT_LE(left_ink.left, kIconWidth + 10 + 3);

  // The icon follows the state.
  host.Move(icon_x + 1, 11);
  EXPECT_EQ(host.Render()->At(icon_x + 1, 11), kHover);
}

// Each strip that holds an icon must be free of the caption colour, and the rest of the button
// must contain it. The second check matters, since a button that drew no caption at all would pass
// the first.
TEST_F(SkinnedButton, DropDownAndPathCaptionsKeepClearOfTheirIcons) {
  CDropDownButton drop_down;
  CPathButton path;
  TestHost host{300, 80};
  drop_down.SetBackground(background.get());
  drop_down.SetTextColor(kCaptionColour);
  drop_down.Create(&host.manager(), 0, 0, 0, 0, 108, 30, 5008, kSomWndVisible);
  drop_down.SetCaption(L"English English English");

  path.SetBackground(background.get());
  path.SetTextColor(kCaptionColour);
  path.Create(&host.manager(), 0, 0, 0, 40, 200, 30, 5005, kSomWndVisible);
  const std::wstring folder = L"C:\\Program Files (x86)\\Tovren\\Brightwall\\Some\\Deep\\Folder";
  path.SetCaption(folder);
  // The tip holds the full folder, whatever part of it the button has room to show.
  EXPECT_EQ(path.tip_text(), folder);

  auto canvas = host.Render();
  const RECT arrow{108 - CDropDownButton::kArrowWidth, 0, 108, 30};
  EXPECT_FALSE(HasColour(*canvas, arrow, PixelOf(kCaptionColour)));
  EXPECT_TRUE(HasColour(*canvas, RECT{0, 0, arrow.left, 30}, PixelOf(kCaptionColour)));
  const RECT folder_icon{200 - CPathButton::kFolderIconWidth, 40, 200, 70};
  EXPECT_FALSE(HasColour(*canvas, folder_icon, PixelOf(kCaptionColour)));
  EXPECT_TRUE(HasColour(*canvas, RECT{0, 40, folder_icon.left, 70}, PixelOf(kCaptionColour)));
}

// ---------------------------------------------------------------------------------------
// CSomCheckBox: the twelve frames and the state changes of a click.

std::vector<uint32_t> TwelveColours() {
  // The colours differ for each i, so that a pixel leads back to one frame number. They run from
  // (10, 90, 250) for frame 0 to (230, 90, 30) for frame 11, which keeps every channel within 0 to
  // 255.
  std::vector<uint32_t> colours;
  for (int i = 0; i < 12; ++i) colours.push_back(Rgb(10 + 20 * i, 90, 250 - 20 * i));
  return colours;
}

class CheckBoxTest : public testing::Test {
 protected:
  static constexpr int kId = 5002;
  // The kind of box is a constructor argument, so each test makes its own box before it touches
  // the mouse. Create then takes the size of one 20 x 17 frame.
  void Make(bool radio) {
    box = std::make_unique<CSomCheckBox>(image.get(), radio);
    box->Create(&host.manager(), 0, 0, 10, 10, 0, 0, kId, kVisibleAutoSize);
  }
  // Turns the pixel at (15, 15), inside the box image, back into a frame number; -1 means that no
  // frame colour was painted there.
  int ShownFrame() const {
    const uint32_t pixel = host.Render()->At(15, 15);
    for (size_t i = 0; i < colours.size(); ++i) {
      if (colours[i] == pixel) return static_cast<int>(i);
    }
    return -1;
  }

  TestImages images;
  std::vector<uint32_t> colours = TwelveColours();
  // Built from colours, which must therefore stay declared above it.
  std::unique_ptr<CSomBitmap> image = images.Frames(20, 17, colours);
  std::unique_ptr<CSomCheckBox> box;
  TestHost host{120, 60};  // last: its window goes before the box
};

struct BoxFrameCase {
  const char* name;
  bool radio, checked, mixed;
  // These names hide the colour constants kHover, kPressed and kDisabled inside the struct, so the
  // rows spell them with BoxFrameCase:: in front.
  enum { kRest, kHover, kPressed, kPressedOff, kDisabled } mouse;
  int frame;
};

class CheckBoxFrames : public CheckBoxTest, public testing::WithParamInterface<BoxFrameCase> {};

TEST_P(CheckBoxFrames, ShowTheCheckAndMouseState) {
  const BoxFrameCase& c = GetParam();
  Make(c.radio);
  box->SetChecked(c.checked);
  box->SetMixed(c.mixed);
  switch (c.mouse) {
    case BoxFrameCase::kRest:
      break;
    case BoxFrameCase::kHover:
      host.Move(15, 15);
      break;
    // The cursor moves onto the box before the press, as it would with a real mouse.
    case BoxFrameCase::kPressed:
      host.Move(15, 15);
      host.Down(15, 15);
      break;
    case BoxFrameCase::kPressedOff:
      host.Move(15, 15);
      host.Down(15, 15);
      host.Move(90, 50);
      break;
    case BoxFrameCase::kDisabled:
      box->Enable(false);
      break;
  }
  EXPECT_EQ(ShownFrame(), c.frame);
  // The first check reads what was painted, this one what the control computes; together they tell
  // a wrong state from a wrong drawing.
  EXPECT_EQ(box->BoxFrame(), c.frame);
}

// The frame is a group of four plus the mouse state: unchecked starts at 0, checked at 4, mixed at
// 8, and rest, hover, pressed and disabled add 0 to 3. Mixed wins over checked, so a box that is
// both and hovered shows 8 + 1 = 9. A radio button ignores mixed: checked and hovered it shows 4 +
// 1 = 5.
const BoxFrameCase kBoxFrames[] = {
    {"unchecked", false, false, false, BoxFrameCase::kRest, 0},
    {"unchecked hover", false, false, false, BoxFrameCase::kHover, 1},
    {"unchecked pressed", false, false, false, BoxFrameCase::kPressed, 2},
    {"unchecked pressed, cursor off", false, false, false, BoxFrameCase::kPressedOff, 0},
    {"unchecked disabled", false, false, false, BoxFrameCase::kDisabled, 3},
    {"checked", false, true, false, BoxFrameCase::kRest, 4},
    {"checked hover", false, true, false, BoxFrameCase::kHover, 5},
    {"checked pressed", false, true, false, BoxFrameCase::kPressed, 6},
    {"checked disabled", false, true, false, BoxFrameCase::kDisabled, 7},
    {"mixed", false, false, true, BoxFrameCase::kRest, 8},
    {"mixed hover", false, true, true, BoxFrameCase::kHover, 9},
    {"mixed pressed", false, false, true, BoxFrameCase::kPressed, 10},
    {"mixed disabled", false, false, true, BoxFrameCase::kDisabled, 11},
    {"radio ignores mixed", true, false, true, BoxFrameCase::kRest, 0},
    {"radio checked ignores mixed", true, true, true, BoxFrameCase::kHover, 5},
};

INSTANTIATE_TEST_SUITE_P(States, CheckBoxFrames, testing::ValuesIn(kBoxFrames),
                         controls_test::NameOfRow());

struct ClickCase {
  const char* name;
  bool radio, checked, mixed;
  bool checked_after_first, checked_after_second;
};

class CheckBoxClicks : public CheckBoxTest, public testing::WithParamInterface<ClickCase> {};

// The host reads the box from inside its command handler, so the new state has to be in place
// before the command goes out. A box that toggled afterwards would put the old values into seen.
TEST_P(CheckBoxClicks, ChangeTheStateBeforeTellingTheHost) {
  const ClickCase& c = GetParam();
  Make(c.radio);
  box->SetChecked(c.checked);
  box->SetMixed(c.mixed);
  std::vector<bool> seen;  // the state the host reads while it handles each command
  host.on_command = [&](const Command& command) {
    EXPECT_EQ(command.id, kId);
    EXPECT_EQ(command.code, 0);
    EXPECT_EQ(command.source, reinterpret_cast<LPARAM>(static_cast<CSomWnd*>(box.get())));
    seen.push_back(box->checked());
    // The first click already ends the mixed state, so neither of the two commands may find it
    // set.
    EXPECT_FALSE(box->mixed());
  };
  host.Click(15, 15);
  host.Click(15, 15);
  EXPECT_EQ(seen, (std::vector<bool>{c.checked_after_first, c.checked_after_second}));
  // The callback refers to locals of this test, while the host is a fixture member that lives on
  // after the body ends.
  host.on_command = nullptr;

  // A press released elsewhere changes nothing.
  host.Down(15, 15);
  host.Move(90, 50);
  host.Up(90, 50);
  EXPECT_EQ(box->checked(), c.checked_after_second);
  // Still the two commands from the clicks above; the abandoned press added none.
  EXPECT_EQ(host.commands().size(), 2u);
}

// From mixed, the first click leads to checked whether or not the box was checked as well; after
// that it toggles as usual. A radio button stays checked on the second click but still sends a
// command for it, since the test expects two entries in seen.
const ClickCase kClicks[] = {
    {"toggles", false, false, false, true, false},
    {"checked toggles", false, true, false, false, true},
    {"mixed becomes checked", false, false, true, true, false},
    {"mixed and checked stays checked", false, true, true, true, false},
    {"radio only checks", true, false, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Clicks, CheckBoxClicks, testing::ValuesIn(kClicks),
                         controls_test::NameOfRow());

// The box image has translucent corners: the host's background goes behind it with or
// without a caption, or every repaint would darken what the one before left there.
TEST_F(CheckBoxTest, CaptionWidensTheBoxAndTheHostShowsBehindItAlways) {
  Make(false);
  EXPECT_TRUE(SameRect(box->rect(), RECT{10, 10, 30, 27}));
  EXPECT_TRUE(box->IsTransparent());

  box->SetTextColor(RGB(255, 255, 0));
  box->SetCaption(L"Join the programme");
  const SIZE text = MeasureText(Skin().Font(0), L"Join the programme");
  ASSERT_GT(text.cx, 0);
  EXPECT_EQ(box->text_height(), text.cy);
  EXPECT_TRUE(
      SameRect(box->rect(), RECT{10, 10, 10 + 20 + 5 + text.cx, 10 + std::max<LONG>(17, text.cy)}));
  EXPECT_TRUE(box->IsTransparent());
  auto canvas = host.Render();
  EXPECT_TRUE(
      HasColour(*canvas, RECT{35, 10, box->rect().right, box->rect().bottom}, Rgb(255, 255, 0)));
  EXPECT_EQ(ShownFrame(), 0);

  // The caption is part of the box: clicking on it toggles.
  host.Click(40, 15);
  EXPECT_TRUE(box->checked());

  box->SetCaption(L"");
  EXPECT_TRUE(SameRect(box->rect(), RECT{10, 10, 30, 27}));
  EXPECT_TRUE(box->IsTransparent());
}

// ---------------------------------------------------------------------------------------
// CSomTextWnd: links in a real host.

// The English licence text as the language table has it.
const wchar_t kLicence[] =
    L"I accept and agree to {&#a=button:%d}{&#acolor=0xffae00}License Agreement{&#/acolor}"
    L"{&#/a} and {&#a=button:%d}{&#acolor=0xffae00}Privacy Policy{&#/acolor}{&#/a}";

// The text sits at (5, 5) in the host, and its runs have rectangles relative to the text itself;
// Middle and HostRect add that offset before a test clicks or looks for colours.
class LinkText : public testing::Test {
 protected:
  void SetUp() override {
    text.Create(&host.manager(), 0, 0, 5, 5, 0, 0, 0, kVisibleAutoSize);
    // The two numbers fill the %d places and become the command ids of the links. The text splits
    // into four runs: plain words at 0 and 2, the licence link at 1 and the privacy link at 3. The
    // tests address the links by these indexes.
    text.SetTextFormat(kLicence, 1001, 1002);
    ASSERT_EQ(text.runs().size(), 4u);
    ASSERT_GT(text.width(), 0) << "the font measures nothing";
  }
  // The middle of run i in host coordinates.
  POINT Middle(int i) const {
    // A run at {100, 0, 180, 16} has its middle at (145, 13) in the host.
    const RECT& r = text.runs()[static_cast<size_t>(i)].rect;
    return POINT{5 + (r.left + r.right) / 2, 5 + (r.top + r.bottom) / 2};
  }
  void Click(int run) { host.Click(Middle(run).x, Middle(run).y); }
  // Collects the ids in the order they arrived and checks on the way that each command has code 0
  // and comes from this text.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const Command& c : host.commands()) {
      EXPECT_EQ(c.code, 0);
      EXPECT_EQ(c.source, reinterpret_cast<LPARAM>(static_cast<const CSomWnd*>(&text)));
      ids.push_back(c.id);
    }
    return ids;
  }
  RECT HostRect(int run) const {
    RECT r = text.runs()[static_cast<size_t>(run)].rect;
    ::OffsetRect(&r, 5, 5);
    return r;
  }

  CSomTextWnd text;
  TestHost host{600, 40};  // last: its window goes before the text
};

// Clicks all four runs, links and plain words mixed. The commands come in click order, and the
// plain runs leave no trace.
TEST_F(LinkText, ClickingALinkSendsItsCommand) {
  Click(1);
  Click(3);
  Click(0);  // plain words do nothing
  Click(2);
  EXPECT_EQ(Ids(), (std::vector<int>{1001, 1002}));
  EXPECT_EQ(host.manager().captured(), nullptr);
}

// Static storage lets an opener without captures reach the list. It lasts for the whole process,
// so a test has to clear it before use.
std::vector<std::wstring>& OpenedLinks() {
  static std::vector<std::wstring> opened;
  return opened;
}

TEST_F(LinkText, AnAddressGoesToTheInstalledOpenerAndACommandDoesNot) {
  OpenedLinks().clear();
  toolkit::SetLinkOpener([](const std::wstring& target) { OpenedLinks().push_back(target); });
  text.SetText(L"See {&#a=https://example.invalid/terms}the terms{&#/a} or {&#a=button:8}this{&#/a}");
  ASSERT_EQ(text.runs().size(), 4u);
  Click(1);
  Click(3);
  // The opener is set through a free function and isn't tied to this fixture; removing it keeps
  // later tests from adding to the list.
  toolkit::SetLinkOpener(nullptr);
  EXPECT_EQ(OpenedLinks(), (std::vector<std::wstring>{L"https://example.invalid/terms"}));
  EXPECT_EQ(Ids(), (std::vector<int>{8}));
}

// The release decides. Pressing the first link and letting go on the second sends 1002, the second
// link's id, and letting go on plain words sends nothing, so the list stays as it was.
TEST_F(LinkText, TheLinkUnderTheCursorAtReleaseCounts) {
  const POINT first = Middle(1), second = Middle(3), plain = Middle(2);
  host.Move(first.x, first.y);
  host.Down(first.x, first.y);
  host.Move(second.x, second.y);
  host.Up(second.x, second.y);
  EXPECT_EQ(Ids(), (std::vector<int>{1002}));

  host.Move(first.x, first.y);
  host.Down(first.x, first.y);
  host.Move(plain.x, plain.y);
  host.Up(plain.x, plain.y);
  EXPECT_EQ(Ids(), (std::vector<int>{1002}));
}

TEST_F(LinkText, NewTextWhileALinkIsPressedIsNoClick) {
  const POINT link = Middle(1);
  host.Move(link.x, link.y);
  host.Down(link.x, link.y);
  ASSERT_EQ(host.manager().captured(), &text);
  // Replacing the text also replaces the runs, and the pressed index would then point into the
  // wrong list. The text therefore gives up the capture and resets the index to -1, and the later
  // release finds no link to report.
  text.SetText(L"Something else");
  EXPECT_EQ(host.manager().captured(), nullptr);
  host.Up(link.x, link.y);
  EXPECT_TRUE(host.commands().empty());
  EXPECT_EQ(text.pressed_run(), -1);
}

TEST_F(LinkText, HandCursorOverLinksOnly) {
  // The host lies at the screen's origin, so client and screen points are the same.
  auto cursor_at = [&](POINT pt) {
    ::SetCursor(nullptr);
    // WM_SETCURSOR carries no coordinates, so the real cursor has to be moved to the point first.
    // The cursor shape was cleared before that, so a hand left by an earlier call can't pass for a
    // new one.
    EXPECT_TRUE(::SetCursorPos(pt.x, pt.y));
    ::SendMessageW(host.window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(host.window()),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor();
  };
  EXPECT_EQ(cursor_at(Middle(1)), ::LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(cursor_at(Middle(0)), ::LoadCursorW(nullptr, IDC_ARROW));  // the class cursor
  EXPECT_EQ(cursor_at(Middle(3)), ::LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(LinkText, ColoursFollowHoverAndDisabledState) {
  // The number in the markup is read as a COLORREF: 0xFFAE00 has blue 0xFF, green 0xAE and red 0,
  // and a canvas pixel of it reads 0x0000AEFF.
  const uint32_t link = PixelOf(0xFFAE00), hover = PixelOf(CSomTextWnd::kHoverColour);
  const uint32_t grey = PixelOf(CSomTextWnd::kDisabledColour), plain = Rgb(255, 255, 255);
  // Sets the colour of the plain words; the links keep the one from their markup, as the checks on
  // run 1 show.
  text.SetColor(RGB(255, 255, 255));

  auto at_rest = host.Render();
  EXPECT_TRUE(HasColour(*at_rest, HostRect(0), plain));
  EXPECT_TRUE(HasColour(*at_rest, HostRect(1), link));
  EXPECT_FALSE(HasColour(*at_rest, HostRect(1), hover));

  host.Move(Middle(3).x, Middle(3).y);
  EXPECT_EQ(text.hovered_run(), 3);
  auto hovered = host.Render();
  EXPECT_TRUE(HasColour(*hovered, HostRect(3), hover));
  EXPECT_FALSE(HasColour(*hovered, HostRect(3), link));
  // Only the link under the cursor changes colour; the other one keeps its own.
  EXPECT_TRUE(HasColour(*hovered, HostRect(1), link));

  // The bottom row of the 40 pixel high host, away from the runs, so that no hover is left when
  // the text is disabled.
  host.Move(300, 39);
  EXPECT_EQ(text.hovered_run(), -1);
  text.Enable(false);
  auto disabled = host.Render();
  for (int run = 0; run < 4; ++run) {
    // Disabled grey replaces both the plain colour and the one set in the markup.
    EXPECT_TRUE(HasColour(*disabled, HostRect(run), grey)) << run;
    EXPECT_FALSE(HasColour(*disabled, HostRect(run), link)) << run;
    EXPECT_FALSE(HasColour(*disabled, HostRect(run), plain)) << run;
  }
}

// ---------------------------------------------------------------------------------------
// Tooltips: registration through the manager and the text request.

class Tooltips : public testing::Test {
 protected:
  // The tooltip window needs the host as its owner and must be known to the manager before the
  // mouse moves, because hovering is what registers a tool. The closing button covers x 30 to 49,
  // the silent one x 60 to 79.
  void SetUp() override {
    ASSERT_TRUE(tooltip.Create(host.window()));
    host.manager().SetToolTipWindow(&tooltip);
    close.SetImage(image.get());
    close.set_tip_text(L"Close");
    close.Create(&host.manager(), 0, 0, 30, 10, 0, 0, 8, kVisibleAutoSize);
    silent.SetImage(image.get());
    silent.Create(&host.manager(), 0, 0, 60, 10, 0, 0, 9, kVisibleAutoSize);
  }
  // Detaches the tooltip from the manager while both still exist.
  void TearDown() override { host.manager().SetToolTipWindow(nullptr); }

  LRESULT ToolCount() const { return ::SendMessageW(tooltip.window(), TTM_GETTOOLCOUNT, 0, 0); }
  TOOLINFOW Tool(UINT index) {
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.lpszText = text_buffer_;  // the tooltip reports its text (or the callback mark) here
    ::SendMessageW(tooltip.window(), TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&info));
    return info;
  }
  // Asks the host for a tool's text the way the tooltip does.
  std::wstring AskText(UINT tool_id, UINT flags, LRESULT* result, bool* answered) {
    NMTTDISPINFOW request{};
    request.hdr.hwndFrom = tooltip.window();
    request.hdr.idFrom = tool_id;
    request.hdr.code = TTN_GETDISPINFOW;
    request.uFlags = flags;
    wchar_t untouched[] = L"untouched";
    request.lpszText = untouched;
    *result = ::SendMessageW(host.window(), WM_NOTIFY, tool_id, reinterpret_cast<LPARAM>(&request));
    *answered = request.lpszText != untouched;
    // Copied into a string here, because the pointer may refer to the request or the marker, which
    // both end with this call.
    return request.lpszText ? request.lpszText : L"";
  }

  wchar_t text_buffer_[80] = L"";
  TestImages images;
  std::unique_ptr<CSomBitmap> image = images.Frames(20, 10, kStateColours);
  CSomToolTipAdpater tooltip;
  CSomWndTipImpl<CSomButton3> close;
  CSomWndTipImpl<CSomButton3> silent;  // no tip text
  TestHost host{120, 60};              // last: its window goes before the controls
};

TEST_F(Tooltips, AControlWithTextIsAToolWhileHovered) {
  static_assert(TTN_NEEDTEXTW == TTN_GETDISPINFOW, "one request, two names");
  // Creating the controls registers nothing; a tool exists only while its control is hovered.
  EXPECT_EQ(ToolCount(), 0);
  host.Move(35, 15);
  ASSERT_EQ(ToolCount(), 1);
  const TOOLINFOW tool = Tool(0);
  // The tool has an id of its own, 1, not the control's id 8. The text requests below use this
  // number.
  EXPECT_EQ(tool.uId, 1u);
  EXPECT_EQ(tool.hwnd, host.window());
  EXPECT_TRUE(SameRect(tool.rect, close.rect()));
  // The tool stores no text, only the mark that makes the tooltip ask the host for it when needed.
  EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKW);
  host.Move(36, 16);  // a second enter-less move registers nothing more
  EXPECT_EQ(ToolCount(), 1);

  host.Move(65, 15);  // onto the control without text
  // Leaving the first button removes its tool, and a control with no tip text adds none.
  EXPECT_EQ(ToolCount(), 0);
  host.Move(5, 50);
  EXPECT_EQ(ToolCount(), 0);
  EXPECT_FALSE(close.hover());
}

TEST_F(Tooltips, TheHostAnswersTheTextRequestForTheTool) {
  host.Move(35, 15);
  LRESULT result = -1;
  bool answered = false;
  // The text pointer alone carries the answer; the message result stays 0 even on success.
  EXPECT_EQ(AskText(1, 0, &result, &answered), L"Close");
  EXPECT_TRUE(answered);
  EXPECT_EQ(result, 0);

  // The tooltip itself asks the same way when it needs the text.
  wchar_t buffer[80] = L"";
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = host.window();
  info.uId = 1;
  info.lpszText = buffer;
  ::SendMessageW(tooltip.window(), TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(buffer, L"Close");

  // Requests for window tools and for unknown ids are not the manager's.
  EXPECT_EQ(AskText(1, TTF_IDISHWND, &result, &answered), L"untouched");
  EXPECT_FALSE(answered);
  EXPECT_EQ(AskText(7, 0, &result, &answered), L"untouched");
  EXPECT_FALSE(answered);
}

// With no tooltip set, hovering still records the tool in the manager, so the request for id 1 is
// answered although the tooltip window itself holds no tool.
TEST_F(Tooltips, WithoutTooltipWindowToolsAreOnlyRecorded) {
  host.manager().SetToolTipWindow(nullptr);
  host.Move(35, 15);
  EXPECT_EQ(ToolCount(), 0);
  LRESULT result = -1;
  bool answered = false;
  EXPECT_EQ(AskText(1, 0, &result, &answered), L"Close");
}

// ---------------------------------------------------------------------------------------
// C2LayerProgressBar: the fill slides over the track.

constexpr uint32_t kTrack = Rgb(220, 220, 220);
constexpr uint32_t kFill = Rgb(0, 170, 255);

class ProgressBar : public testing::Test {
 protected:
  void SetUp() override {
    bar.Create(&host.manager(), 77, images.Frames(100, 8, {kTrack}),
               images.Frames(100, 8, {kFill}));
    // Puts the 100 x 8 bar at x 0 and y 20, so row 24 in Row runs through its middle and the
    // columns from 100 to 119 show what lies past its end.
    bar.SetPos(0, 20);
  }
  // The colours along the bar's middle row.
  std::vector<uint32_t> Row() const {
    auto canvas = host.Render();
    std::vector<uint32_t> row;
    for (int x = 0; x < 120; ++x) row.push_back(canvas->At(x, 24));
    return row;
  }
  // Expected(33, 100) is fill for x 0 to 32, track for 33 to 99 and host background from 100 on.
  // Expected(0, 0) is a row with no bar at all.
  static std::vector<uint32_t> Expected(int fill_to, int track_to) {
    std::vector<uint32_t> row;
    for (int x = 0; x < 120; ++x) {
      row.push_back(x < fill_to ? kFill : x < track_to ? kTrack : kHostBackground);
    }
    return row;
  }

  TestImages images;
  C2LayerProgressBar bar;
  TestHost host{160, 40};  // last: its window goes before the bar
};

TEST_F(ProgressBar, IsHiddenUntilTheFirstProgress) {
  EXPECT_EQ(bar.host_data(), 77u);
  // Both layers are in place but not yet shown. The fill waits a full width to the left of the
  // track, at -100.
  EXPECT_EQ(Row(), Expected(0, 0));
  EXPECT_TRUE(SameRect(bar.track().rect(), RECT{0, 20, 100, 28}));
  EXPECT_TRUE(SameRect(bar.fill().rect(), RECT{-100, 20, 0, 28}));
  // The fill lies in front of the track.
  ASSERT_EQ(host.manager().controls().size(), 2u);
  EXPECT_EQ(host.manager().controls()[0], &bar.fill());
}

// The fill isn't resized but slides in from the left: its left edge is at the percentage minus
// 100. At 33 it lies from -67 to 33, and the part left of the host's edge is cut off.
TEST_F(ProgressBar, FillCoversThePercentOfTheTrack) {
  const struct {
    unsigned percent;
    // The last row leaves the bar at 33 percent, which the hide and show check after the loop
    // relies on.
    int fill_to;
  } cases[] = {{0, 0}, {50, 50}, {100, 100}, {1, 1}, {33, 33}};
  for (const auto& c : cases) {
    bar.SetProgress(c.percent);
    EXPECT_EQ(bar.fill().rect().left, c.fill_to - 100) << c.percent;
    // Even 0 percent makes the bar visible: the track then shows over its full 100 pixels.
    EXPECT_EQ(Row(), Expected(c.fill_to, 100)) << c.percent;
  }
  bar.ShowBar(false);
  EXPECT_EQ(Row(), Expected(0, 0));
  bar.ShowBar(true);
  EXPECT_EQ(Row(), Expected(33, 100)) << "hidden and shown again, still at 33 percent";
}

TEST_F(ProgressBar, LeavesTheHostWhenDestroyed) {
  {
    C2LayerProgressBar short_lived;
    short_lived.Create(&host.manager(), 0, images.Frames(10, 2, {kTrack}),
                       images.Frames(10, 2, {kFill}));
    // Each bar adds two controls, its fill and its track, so two bars make four.
    EXPECT_EQ(host.manager().controls().size(), 4u);
  }
  // The manager lists the addresses of the controls, so a bar must take both of its layers out
  // when it goes, or the next paint would use destroyed objects. The first bar still works
  // afterwards.
  EXPECT_EQ(host.manager().controls().size(), 2u);
  bar.SetProgress(50);
  EXPECT_EQ(Row(), Expected(50, 100));
}

}  // namespace
}  // namespace toolkit
