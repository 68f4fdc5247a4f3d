// The drop shadow: where it goes around a window, the translucent premultiplied picture it
// hands to the system, and a window that never takes activation, passes a close request to
// the window it shades and, on its own, ends its thread's loop when closed. The shadow draws the test image under the skin's id: a grey whose alpha
// grows by 4 per pixel from the border and levels off at 120 (make_frame_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "layered_recorder.h"
#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/window_base.h"
#include "ui/toolkit/window_class.h"

namespace toolkit {
namespace {

using frame_test::LayeredUpdateCall;

// The image's colour before premultiplication. At the full alpha of 120 each channel should come
// out near 64 * 120 / 255 = 30.
constexpr int kGrey = 0x40;

// The nearest border decides. In a picture 592 wide and 472 high, (588, 200) is 3 pixels from the
// right edge and gives 12; (300, 40) is 40 pixels from the top, where 160 is capped to 120.
int ExpectedAlpha(int x, int y, int cx, int cy) {
  int distance = std::min({x, cx - 1 - x, y, cy - 1 - y});
  return std::min(4 * distance, 120);
}

// Ends a loop that the code under test failed to end, so that the case fails instead of
// hanging.
void CALLBACK EndStuckLoop(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(-1); }

class PlainWindow : public WindowBase {
 public:
  int close_requests = 0;

 protected:
  // Keeps itself open and counts the requests.
  bool HandleMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    if (msg != WM_CLOSE) return false;
    ++close_requests;
    result = 0;
    return true;
  }
};

class ShadowTest : public ::testing::Test {
 protected:
  // The class must be registered before the owner can be created from it. The recorder goes in
  // before the shadow's window exists, so that an update made during creation would be recorded
  // too.
  void SetUp() override {
    ASSERT_TRUE(RegisterFrameClass(L"BwShadowTestOwner"));
    RECT rect{100, 100, 652, 532};
    ASSERT_TRUE(owner_.Create(L"BwShadowTestOwner", nullptr, &rect, nullptr,
                              WS_POPUP | WS_VISIBLE, 0));
    shadow_.set_layered_update(frame_test::RecordLayeredUpdates(&calls_));
    ASSERT_TRUE(shadow_.Create(owner_.hwnd()));
  }

  // Members are destroyed in reverse order, so the shadow goes before the window that owns it.
  PlainWindow owner_;
  CShadow shadow_;
  std::vector<LayeredUpdateCall> calls_;
};

TEST_F(ShadowTest, ReachesTwentyPixelsBeyondTheWindowOnEverySide) {
  ASSERT_TRUE(shadow_.PlaceAround(owner_.hwnd()));
  RECT placed{};
  ::GetWindowRect(shadow_.hwnd(), &placed);
  EXPECT_EQ(placed.left, 80);
  EXPECT_EQ(placed.top, 80);
  EXPECT_EQ(placed.right, 672);
  EXPECT_EQ(placed.bottom, 552);
  EXPECT_EQ(::GetWindow(shadow_.hwnd(), GW_OWNER), owner_.hwnd());
}

// The owner is 552 x 432, and 20 pixels on each side make the picture 592 x 472. The sizes are
// asserted before pixels are read, since the probes reach up to the last one, (591, 471).
TEST_F(ShadowTest, HandsATranslucentPremultipliedPictureOfItsSizeToTheSystem) {
  EXPECT_TRUE(calls_.empty()) << "nothing to show before the shadow has a size";
  ASSERT_TRUE(shadow_.PlaceAround(owner_.hwnd()));
  ASSERT_FALSE(calls_.empty());
  const LayeredUpdateCall& call = calls_.back();
  EXPECT_EQ(call.window, shadow_.hwnd());
  EXPECT_EQ(call.position.x, 80);
  EXPECT_EQ(call.position.y, 80);
  ASSERT_EQ(call.size.cx, 592);
  ASSERT_EQ(call.size.cy, 472);
  EXPECT_EQ(call.source.x, 0);
  EXPECT_EQ(call.source.y, 0);
  EXPECT_EQ(call.key, 0u);
  EXPECT_EQ(call.blend.BlendOp, AC_SRC_OVER);
  EXPECT_EQ(call.blend.SourceConstantAlpha, 255);
  EXPECT_EQ(call.blend.AlphaFormat, AC_SRC_ALPHA);
  EXPECT_EQ(call.flags, static_cast<DWORD>(ULW_ALPHA));
  ASSERT_EQ(call.pixels.size(), 592u * 472u);

  // Fixed corners, edges stretched along their length, the centre stretched both ways.
  const POINT probes[] = {{0, 0},   {5, 7},     {29, 29},  {300, 3},   {300, 40},
                          {3, 200}, {588, 200}, {296, 236}, {591, 471}, {580, 465}};
  for (POINT p : probes) {
    SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
    const uint32_t pixel = call.At(p.x, p.y);
    const int alpha = pixel >> 24;
    const int expected = ExpectedAlpha(p.x, p.y, 592, 472);
    EXPECT_NEAR(alpha, expected, 2);
    // Blue, green and red in turn. A premultiplied channel can't exceed its alpha; the tolerance
    // of 2 leaves room for rounding while the image is stretched and multiplied.
    for (int shift : {0, 8, 16}) {
      const int channel = (pixel >> shift) & 0xFF;
      EXPECT_LE(channel, alpha) << "premultiplied";
      EXPECT_NEAR(channel, kGrey * expected / 255, 2);
    }
  }
}

// The second rectangle is 300 x 200, so the picture must grow to 340 x 240 and start at 10 - 20 =
// -10. The centre has full alpha and the last corner none, which shows that the image was drawn
// anew for this size.
TEST_F(ShadowTest, APictureOfTheNewSizeFollowsEveryResize) {
  ASSERT_TRUE(shadow_.PlaceAroundRect(RECT{0, 0, 100, 60}));
  ASSERT_TRUE(shadow_.PlaceAroundRect(RECT{10, 10, 310, 210}));
  const LayeredUpdateCall& call = calls_.back();
  EXPECT_EQ(call.size.cx, 340);
  EXPECT_EQ(call.size.cy, 240);
  EXPECT_EQ(call.position.x, -10);
  ASSERT_EQ(call.pixels.size(), 340u * 240u);
  EXPECT_NEAR(static_cast<int>(call.At(170, 120) >> 24), 120, 2);
  EXPECT_NEAR(static_cast<int>(call.At(339, 239) >> 24), 0, 2);
}

TEST_F(ShadowTest, AMoveHandsTheSamePictureOverAtTheNewPlace) {
  ASSERT_TRUE(shadow_.PlaceAroundRect(RECT{0, 0, 300, 200}));
  ASSERT_FALSE(calls_.empty());
  // A copy, not a reference: the next placement may add to the vector and move its elements.
  const LayeredUpdateCall before = calls_.back();
  ASSERT_TRUE(shadow_.PlaceAroundRect(RECT{50, 30, 350, 230}));
  const LayeredUpdateCall& after = calls_.back();
  EXPECT_EQ(after.position.x, 30);
  EXPECT_EQ(after.position.y, 10);
  EXPECT_EQ(after.size.cx, 340);
  EXPECT_EQ(after.size.cy, 240);
  EXPECT_TRUE(after.pixels == before.pixels);
}

// Asks the window as the system does on a click, then checks the extended style as well, since the
// answer to WM_MOUSEACTIVATE covers mouse clicks only.
TEST_F(ShadowTest, NeverTakesActivation) {
  EXPECT_EQ(::SendMessageW(shadow_.hwnd(), WM_MOUSEACTIVATE,
                           reinterpret_cast<WPARAM>(owner_.hwnd()),
                           MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  EXPECT_TRUE(::GetWindowLongW(shadow_.hwnd(), GWL_EXSTYLE) & WS_EX_NOACTIVATE);
}

TEST_F(ShadowTest, ClosingAShadowOfItsOwnEndsTheThreadsLoopAndItsFilter) {
  CShadow alone;
  alone.set_layered_update(frame_test::RecordLayeredUpdates(&calls_));
  ASSERT_TRUE(alone.Create(nullptr));
  MessageLoop& loop = MessageLoop::ForCurrentThread();
  EXPECT_TRUE(loop.HasFilter(&alone));
  HWND window = alone.hwnd();
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  UINT_PTR guard = ::SetTimer(nullptr, 0, 10000, &EndStuckLoop);
  EXPECT_EQ(loop.Run(), 0);
  ::KillTimer(nullptr, guard);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_FALSE(loop.HasFilter(&alone));
}

// A program is asked to end by a close request to each of its windows: the shadow's is the
// shaded window's to answer, and the shadow stays while that window does.
TEST_F(ShadowTest, AShadowPassesACloseRequestToTheWindowItShades) {
  ::SendMessageW(shadow_.hwnd(), WM_CLOSE, 0, 0);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(owner_.close_requests, 1);
  EXPECT_TRUE(::IsWindow(shadow_.hwnd()));
  EXPECT_TRUE(MessageLoop::ForCurrentThread().HasFilter(&shadow_));
}

}  // namespace
}  // namespace toolkit
