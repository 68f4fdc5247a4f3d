// The message box: how a text becomes lines, which buttons each kind shows with which
// captions and where, what each button, Enter, Esc and closing answer, the box's size, and
// the restart prompt's captions and answers. The boxes run in their own modal loop and are
// driven with the messages a user's mouse and keyboard send.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "data/lang_config.h"
#include "ui/screens/message_captions.h"
#include "ui/screens/msg_box_dialog.h"
#include "ui/screens/msg_box_layout.h"
#include "ui/screens/restart_prompt.h"
#include "ui/screens/show_message.h"

namespace ui {
namespace {

// --- the text -----------------------------------------------------------------------

struct SplitCase {
  const wchar_t* text;
  // A text with n breaks gives n + 1 lines, so the list has at least one entry, even for an empty
  // text.
  std::vector<std::wstring> lines;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// The break is the two characters backslash and n, as they stand in a language file. In "x\\\\ny"
// the text holds two backslashes: the second pairs with the n and the first stays on its line.
TEST_P(SplitTest, CutsAtEveryBackslashN) {
  EXPECT_EQ(SplitMessageLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTest,
    ::testing::Values(SplitCase{L"one line", {L"one line"}},
                      SplitCase{L"first\\nsecond\\nthird", {L"first", L"second", L"third"}},
                      SplitCase{L"ends with a break\\n", {L"ends with a break", L""}},
                      SplitCase{L"\\n\\n", {L"", L"", L""}}, SplitCase{L"", {L""}},
                      // A real line feed and a lone backslash are text.
                      SplitCase{L"a\nb\\c", {L"a\nb\\c"}},
                      SplitCase{L"x\\\\ny", {L"x\\", L"y"}}));

// --- the box in its modal loop ------------------------------------------------------

// A box that runs `script` once its WM_INITDIALOG is done, records move requests instead of
// starting the system's move loop, and ends itself with kWatchdogCode when a script leaves
// it open.
class ScriptedBox : public CMsgBoxDialog {
 public:
  // It differs from the button ids the tests expect, so a box left open shows up as a wrong answer
  // instead of a hanging test.
  static constexpr INT_PTR kWatchdogCode = 0x5EED;
  using Script = std::function<void(ScriptedBox&)>;

  ScriptedBox(int image_id, const std::wstring& text, UINT kind, Script script)
      : CMsgBoxDialog(image_id, text, kind), script_(std::move(script)) {}

  // The box belongs to the calling thread, so the message has been handled in full when this
  // returns and a script can check the result on its next line.
  LRESULT Send(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    return ::SendMessageW(hwnd(), msg, wparam, lparam);
  }
  void Click(POINT pt) {
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  }
  void ClickButton(size_t index) {
    // Aims at the middle. In a 520 by 200 client the right button spans 362 to 500 and 150 to 180,
    // so the click lands at 431, 165.
    const RECT& r = buttons()[index].rect();
    Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  SIZE Client() const {
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    return SIZE{client.right, client.bottom};
  }
  int move_requests() const { return move_requests_; }

 protected:
  // A case that breaks goes on to the real box's handler; one that returns true keeps the message
  // from it.
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    switch (msg) {
      case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command itself, so they are masked off before
        // comparing. Other commands, SC_CLOSE among them, pass on to the box.
        if ((wparam & 0xFFF0) != SC_MOVE) break;
        // The real move loop would wait for mouse input that no test supplies.
        ++move_requests_;
        result = 0;
        return true;
      case kRunScript:
        ::SetTimer(hwnd(), kWatchdogTimer, 10000, nullptr);
        // The watchdog timer is set before the script runs, so it is already counting if the
        // script returns without ending the box.
        script_(*this);
        return true;
      case WM_TIMER:
        if (wparam != kWatchdogTimer) break;
        EndDialog(kWatchdogCode);
        return true;
      default:
        break;
    }
    // The box handles WM_INITDIALOG first, and the script is posted, not sent. It therefore runs
    // from the modal loop, when the lines, buttons and size are in place.
    const bool handled = CMsgBoxDialog::HandleMessage(msg, wparam, lparam, result);
    if (msg == WM_INITDIALOG) ::PostMessageW(hwnd(), kRunScript, 0, 0);
    return handled;
  }

 private:
  static constexpr UINT kRunScript = WM_APP + 77;
  static constexpr UINT_PTR kWatchdogTimer = 0x5EED;
  Script script_;
  int move_requests_ = 0;
};

// Blocks until the box has ended and returns its ending id. The script runs inside this call, so
// it may capture the caller's locals by reference; the box itself is gone afterwards.
INT_PTR RunBox(const std::wstring& text, UINT kind, ScriptedBox::Script script,
               int image_id = 0) {
  ScriptedBox box(image_id, text, kind, std::move(script));
  return box.DoModal(nullptr);
}

// Every slot with a caption of its own, so that each button shows which one it took.
class CaptionTable : public ::testing::Test {
 protected:
  // The caption table outlives a test, and the tests from the language file overwrite it, so it is
  // filled anew before each test of this fixture.
  void SetUp() override {
    SetMessageCaptions(L"Box title", L"c-ok", L"c-cancel", L"c-abort", L"c-retry", L"c-ignore",
                       L"c-yes", L"c-no", L"c-continue");
  }
};

TEST_F(CaptionTable, FillsTheNineSlotsInOrderAndNothingElse) {
  const std::vector<std::pair<int, std::wstring>> expected = {
      {0, L"Box title"}, {IDOK, L"c-ok"},   {IDCANCEL, L"c-cancel"}, {IDABORT, L"c-abort"},
      {IDRETRY, L"c-retry"}, {IDIGNORE, L"c-ignore"}, {IDYES, L"c-yes"}, {IDNO, L"c-no"},
      {IDCONTINUE, L"c-continue"}};
  for (const auto& [slot, caption] : expected) EXPECT_EQ(MessageCaption(slot), caption) << slot;
  // Try Again has no slot of its own: its button takes the retry caption, as the CancelTryContinue
  // kind below shows.
  EXPECT_EQ(MessageCaption(IDTRYAGAIN), L"");
  EXPECT_EQ(MessageCaption(8), L"");
}

TEST_F(CaptionTable, TheLanguageGivesTitleOkAndCancelAndEmptiesTheRest) {
  data::CLangConfig lang;
  lang.texts = {{L"title", L"Setup"}, {L"IDOK", L"OK"}, {L"IDCANCEL", L"Cancel"}};
  // The table is replaced, not merged: the captions from SetUp that the language does not supply
  // must end up empty.
  SetMessageCaptionsFromLanguage(lang);
  EXPECT_EQ(MessageCaption(0), L"Setup");
  EXPECT_EQ(MessageCaption(IDOK), L"OK");
  EXPECT_EQ(MessageCaption(IDCANCEL), L"Cancel");
  for (int slot : {IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDCONTINUE})
    EXPECT_EQ(MessageCaption(slot), L"") << slot;
}

// One kind: the three places (0: hidden) with their ids and captions, left to right.
struct KindCase {
  const char* name;
  UINT kind;
  // The places fill from the right, so a single button stands in the third and two buttons in the
  // second and third.
  int ids[3];
  const wchar_t* captions[3];
  // Closing answers IDOK for MB_OK alone. Other kinds give IDCANCEL, even YesNo, which has no
  // Cancel button, and the unknown set, which shows just OK.
  int closed;  // the answer when the box is closed
};

const KindCase kKinds[] = {
    {"Ok", MB_OK, {0, 0, IDOK}, {L"", L"", L"c-ok"}, IDOK},
    {"OkCancel", MB_OKCANCEL, {0, IDOK, IDCANCEL}, {L"", L"c-ok", L"c-cancel"}, IDCANCEL},
    {"AbortRetryIgnore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE},
     {L"c-abort", L"c-retry", L"c-ignore"}, IDCANCEL},
    {"YesNoCancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, {L"c-yes", L"c-no", L"c-cancel"},
     IDCANCEL},
    {"YesNo", MB_YESNO, {0, IDYES, IDNO}, {L"", L"c-yes", L"c-no"}, IDCANCEL},
    {"RetryCancel", MB_RETRYCANCEL, {0, IDRETRY, IDCANCEL}, {L"", L"c-retry", L"c-cancel"},
     IDCANCEL},
    {"CancelTryContinue", MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
     {L"c-cancel", L"c-retry", L"c-continue"}, IDCANCEL},
    // The icon bits are not part of the button set; unknown sets are one OK button.
    {"OkCancelWithIcon", MB_OKCANCEL | MB_ICONINFORMATION, {0, IDOK, IDCANCEL},
     {L"", L"c-ok", L"c-cancel"}, IDCANCEL},
    {"UnknownSet", 9, {0, 0, IDOK}, {L"", L"", L"c-ok"}, IDCANCEL},
};

// The parameter comes through WithParamInterface because CaptionTable is already a Test;
// TestWithParam would bring in a second Test base.
class KindTest : public CaptionTable, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, ShowsItsButtonsCaptionedFromTheTableAtTheBottomRight) {
  const KindCase& c = GetParam();
  INT_PTR ended = RunBox(L"Question?", c.kind, [&](ScriptedBox& box) {
    const SIZE client = box.Client();
    const int top = client.cy - 20 - 30;
    // Counted from the right edge: a margin of 20, buttons 138 wide and gaps of 10. In a client
    // 520 wide the lefts are 66, 214 and 362; with a height of 200 the top is 150.
    const int lefts[3] = {client.cx - 20 - 138 * 3 - 20, client.cx - 20 - 138 * 2 - 10,
                          client.cx - 20 - 138};
    for (size_t i = 0; i < 3; ++i) {
      const toolkit::CSomButton4& button = box.buttons()[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(button.IsVisible(), c.ids[i] != 0);
      // A hidden place keeps IDOK as its id and still has its position and size, which is why
      // those are checked before the skip below.
      EXPECT_EQ(button.id(), c.ids[i] != 0 ? c.ids[i] : IDOK);
      EXPECT_EQ(button.rect().left, lefts[i]);
      EXPECT_EQ(button.rect().top, top);
      EXPECT_EQ(button.width(), 138);
      EXPECT_EQ(button.height(), 30);
      if (c.ids[i] == 0) continue;
      EXPECT_EQ(button.caption(), c.captions[i]);
      EXPECT_EQ(button.text_colour(), CMsgBoxDialog::kButtonTextColour);
    }
    wchar_t title[64] = {};
    ::GetWindowTextW(box.hwnd(), title, 64);
    EXPECT_STREQ(title, L"Box title");
    box.Send(WM_CLOSE);
  });
  EXPECT_EQ(ended, c.closed);
}

TEST_P(KindTest, EachVisibleButtonEndsTheBoxWithItsId) {
  const KindCase& c = GetParam();
  // A click ends the box, so each visible button needs a box of its own.
  for (size_t i = 0; i < 3; ++i) {
    if (c.ids[i] == 0) continue;
    INT_PTR ended = RunBox(L"Question?", c.kind, [&](ScriptedBox& box) { box.ClickButton(i); });
    EXPECT_EQ(ended, c.ids[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           // gtest allows only letters, digits and underscores in these names,
                           // hence a name field apart from the captions.
                           return std::string(info.param.name);
                         });

struct KeyCase {
  const char* name;
  UINT kind;
  UINT msg;
  WPARAM wparam;
  INT_PTR ended;
};

class EndingTest : public CaptionTable, public ::testing::WithParamInterface<KeyCase> {};

// Enter and Esc reach the box as the dialog manager sends them (IDOK and IDCANCEL, from no
// control), or as keys. Enter answers with the button that has the keyboard, which starts on
// the button of the default result: an OK-Cancel box (the restart question of a pending
// uninstallation) is not answered OK by a stray Enter.
TEST_P(EndingTest, EnterEscAndClosingAnswerAsTheSystemBoxDoes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(RunBox(L"Text", c.kind, [&](ScriptedBox& box) { box.Send(c.msg, c.wparam); }),
            c.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EndingTest,
    ::testing::Values(KeyCase{"OkEsc", MB_OK, WM_COMMAND, IDCANCEL, IDCANCEL},
                      KeyCase{"OkEnter", MB_OK, WM_COMMAND, IDOK, IDOK},
                      KeyCase{"OkClosed", MB_OK, WM_CLOSE, 0, IDOK},
                      KeyCase{"OkAltF4", MB_OK, WM_SYSCOMMAND, SC_CLOSE, IDOK},
                      KeyCase{"OkCancelClosed", MB_OKCANCEL, WM_CLOSE, 0, IDCANCEL},
                      KeyCase{"OkCancelEnter", MB_OKCANCEL, WM_COMMAND, IDOK, IDCANCEL},
                      KeyCase{"YesNoEsc", MB_YESNO, WM_COMMAND, IDCANCEL, IDCANCEL},
                      KeyCase{"OkEnterKey", MB_OK, WM_KEYDOWN, VK_RETURN, IDOK},
                      KeyCase{"OkCancelEnterKey", MB_OKCANCEL, WM_KEYDOWN, VK_RETURN, IDCANCEL},
                      KeyCase{"OkCancelEscKey", MB_OKCANCEL, WM_KEYDOWN, VK_ESCAPE, IDCANCEL},
                      KeyCase{"OkCancelSpaceKey", MB_OKCANCEL, WM_KEYDOWN, VK_SPACE, IDCANCEL}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Tab walks the buttons; Space and Enter answer with the one reached.
TEST_F(CaptionTable, TabMovesTheKeyboardToTheOtherButton) {
  EXPECT_EQ(RunBox(L"Text", MB_OKCANCEL,
                   [](ScriptedBox& box) {
                     box.Send(WM_KEYDOWN, VK_TAB, 1);
                     box.Send(WM_KEYDOWN, VK_RETURN, 1);
                   }),
            IDOK);
  EXPECT_EQ(RunBox(L"Text", MB_YESNOCANCEL,
                   [](ScriptedBox& box) {
                     box.Send(WM_KEYDOWN, VK_TAB, 1);
                     box.Send(WM_KEYDOWN, VK_TAB, 1);
                     box.Send(WM_KEYDOWN, VK_SPACE, 1);
                   }),
            IDNO);
}

TEST_F(CaptionTable, CommandsThatAreNoAnswerLeaveTheBoxOpen) {
  INT_PTR ended = RunBox(L"Text", MB_OK, [](ScriptedBox& box) {
    // The notification code sits in the high word of wparam; Enter, Esc and a plain click carry 0
    // there.
    box.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED + 1));  // not code 0
    box.Send(WM_COMMAND, 8);
    box.Send(WM_COMMAND, 12);
    EXPECT_TRUE(::IsWindow(box.hwnd()));
    // IDYES is accepted although an MB_OK box shows no Yes button: the command's id decides, not
    // the visible buttons.
    box.Send(WM_COMMAND, IDYES);
  });
  EXPECT_EQ(ended, IDYES);
}

TEST_F(CaptionTable, ClosingDropsTheLogo) {
  // Both flags start at the opposite of what is expected, so the test fails if the script does not
  // run.
  bool had_logo = false;
  bool kept_logo = true;
  RunBox(L"Text", MB_OK, [&](ScriptedBox& box) {
    had_logo = box.has_logo();
    box.Send(WM_CLOSE);
    // Read inside the script, while the box object still exists; it is destroyed when RunBox
    // returns.
    kept_logo = box.has_logo();
  });
  EXPECT_TRUE(had_logo);
  EXPECT_FALSE(kept_logo);
}

TEST_F(CaptionTable, AnEmptySpotDragsTheBox) {
  RunBox(L"Text", MB_OK, [](ScriptedBox& box) {
    // The point lies left of the lines, which start at 110, and left of the first button place at
    // 66, so nothing else takes the press.
    box.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 150));
    EXPECT_EQ(box.move_requests(), 1);
    box.Send(WM_COMMAND, IDOK);
  });
}

TEST_F(CaptionTable, TheOkCaptionReplacesTheTablesOnTheSingleButton) {
  // Built here and not through RunBox, because the caption has to be set between construction and
  // DoModal.
  ScriptedBox box(0, L"Text", MB_OK, [](ScriptedBox& b) {
    EXPECT_EQ(b.buttons()[2].caption(), L"Got it");
    b.Send(WM_COMMAND, IDOK);
  });
  box.set_ok_caption(L"Got it");
  EXPECT_EQ(box.DoModal(nullptr), IDOK);
}

// --- lines and size -----------------------------------------------------------------

TEST_F(CaptionTable, LinesStandFiveApartBesideTheIconInABoxAtLeast520By200) {
  RunBox(L"first line\\nsecond\\nthird, the last", MB_OK, [](ScriptedBox& box) {
    ASSERT_EQ(box.lines().size(), 3u);
    // The first top edge; each following line starts at the previous top plus that line's height
    // plus 5.
    int y = 62;
    for (const auto& line : box.lines()) {
      EXPECT_EQ(line->rect().left, 110);
      EXPECT_EQ(line->rect().top, y);
      EXPECT_GT(line->height(), 0);
      EXPECT_EQ(line->colour(), CMsgBoxDialog::kTextColour);
      y += line->height() + 5;
    }
    EXPECT_EQ(box.lines()[1]->text(), L"second");
    const SIZE client = box.Client();
    EXPECT_EQ(client.cx, 520);
    EXPECT_EQ(client.cy, 200);
    box.Send(WM_COMMAND, IDOK);
  });
}

TEST_F(CaptionTable, ASingleLineIsCentredOnTheIcon) {
  RunBox(L"Just this", MB_OK, [](ScriptedBox& box) {
    ASSERT_EQ(box.lines().size(), 1u);
    const int h = box.lines()[0]->height();
    // A lone line is centred in the icon's height of 50 instead of starting at 62. A height of 16
    // gives 62 + 17 = 79.
    EXPECT_EQ(box.lines()[0]->rect().top, 62 + (50 - h) / 2);
    box.Send(WM_COMMAND, IDOK);
  });
}

TEST_F(CaptionTable, ALongLineWidensTheBoxAndManyLinesMakeItTaller) {
  std::wstring wide(120, L'W');
  std::wstring text = wide;
  for (int i = 0; i < 8; ++i) text += L"\\nline";
  RunBox(text, MB_OK, [](ScriptedBox& box) {
    int height = 0;
    int widest = 0;
    for (const auto& line : box.lines()) {
      // The gap of 5 is counted after the last line too, as the box's own height does.
      height += line->height() + 5;
      widest = std::max(widest, line->width());
    }
    // These two checks make sure that the text really exceeds the minimum in both directions with
    // the font in use. A failed ASSERT leaves just the script, and the watchdog then closes the
    // box.
    ASSERT_GT(widest + 140, 520);
    ASSERT_GT(height + 80, 200);
    const SIZE client = box.Client();
    EXPECT_EQ(client.cx, widest + 140);
    EXPECT_EQ(client.cy, height + 80);
    // The buttons follow the larger client.
    EXPECT_EQ(box.buttons()[2].rect().left, client.cx - 20 - 138);
    EXPECT_EQ(box.buttons()[2].rect().top, client.cy - 20 - 30);
    box.Send(WM_COMMAND, IDOK);
  });
}

TEST(MsgBoxSizeTest, FollowsTheLinesWithinItsMinimum) {
  EXPECT_EQ(MsgBoxClientSize({}).cx, 520);
  EXPECT_EQ(MsgBoxClientSize({}).cy, 200);
  const SIZE wide = MsgBoxClientSize({SIZE{600, 16}});
  // 600 + 140 = 740 wide. The height would be 16 + 5 + 80 = 101, so the minimum of 200 holds; the
  // two directions are limited independently.
  EXPECT_EQ(wide.cx, 740);
  EXPECT_EQ(wide.cy, 200);
  const SIZE tall = MsgBoxClientSize(std::vector<SIZE>(10, SIZE{100, 20}));
  EXPECT_EQ(tall.cx, 520);
  // Ten lines of 20 with their gaps make 250, plus 80 is 330. The width of 100 + 140 stays below
  // 520.
  EXPECT_EQ(tall.cy, 10 * 25 + 80);
}

// --- ShowMessage and the restart prompt ---------------------------------------------

// Answers the next box this thread shows: `answer` runs on it once it is up.
class BoxAnswerer {
 public:
  // ShowMessage and AskForRestart create their own box and block until it ends, so the answer has
  // to come from a timer that the box's modal loop dispatches. Create this object before the call.
  explicit BoxAnswerer(std::function<void(CMsgBoxDialog&)> answer) {
    // The timer callback receives no pointer to its object, so it finds it through this static.
    // One answerer may exist at a time.
    current_ = this;
    answer_ = std::move(answer);
    timer_ = ::SetTimer(nullptr, 0, 10, &BoxAnswerer::OnTimer);
  }
  ~BoxAnswerer() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool answered() const { return answered_; }

 private:
  static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    // The cast gives null for a dialog of another class, and the search goes on; returning FALSE
    // stops it at the first message box.
    auto* dialog = dynamic_cast<CMsgBoxDialog*>(toolkit::DialogBase::FromHandle(window));
    if (!dialog) return TRUE;
    *reinterpret_cast<CMsgBoxDialog**>(found) = dialog;
    return FALSE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    BoxAnswerer* self = current_;
    if (!self || self->answered_) return;
    CMsgBoxDialog* box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
    // The box is not up yet: the timer keeps running and the next tick looks again.
    if (!box) return;
    // Set before the answer runs, so that a tick dispatched while it is still at work does not
    // answer a second time.
    self->answered_ = true;
    self->answer_(*box);
  }

  static inline BoxAnswerer* current_ = nullptr;
  std::function<void(CMsgBoxDialog&)> answer_;
  UINT_PTR timer_ = 0;
  bool answered_ = false;
};

void ClickOn(CMsgBoxDialog& box, size_t index) {
  const RECT& r = box.buttons()[index].rect();
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::SendMessageW(box.hwnd(), WM_MOUSEMOVE, 0, at);
  ::SendMessageW(box.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(box.hwnd(), WM_LBUTTONUP, 0, at);
}

TEST_F(CaptionTable, ShowMessageRunsTheBoxAndAnswersItsEndingId) {
  std::vector<std::wstring> lines;
  BoxAnswerer answerer([&](CMsgBoxDialog& box) {
    for (const auto& line : box.lines()) lines.push_back(line->text());
    // Place 0 is hidden for MB_YESNO, so index 1 is Yes.
    ClickOn(box, 1);
  });
  EXPECT_EQ(ShowMessage(nullptr, 0, L"Keep going?\\nReally?", MB_YESNO), IDYES);
  EXPECT_TRUE(answerer.answered());
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"Keep going?", L"Really?"}));
}

struct RestartCase {
  const char* name;
  size_t button;  // 3: another way of answering: `msg` with `wparam`
  RestartAnswer answer;
  UINT msg = 0;
  WPARAM wparam = 0;
};

class RestartPromptTest : public ::testing::TestWithParam<RestartCase> {
 protected:
  // Only the texts the prompt needs are given. The table is filled from them first, as the title
  // and the ordinary captions come from there.
  RestartPromptTest() {
    lang_.texts = {{L"title", L"Setup"},
                   {L"IDOK", L"OK"},
                   {L"IDCANCEL", L"Cancel"},
                   {L"ID_RESTART_LATER", L"Restart later"},
                   {L"ID_RESTART_NOW", L"Restart now"},
                   {L"NEED_REBOOT", L"Windows must restart.\\nRestart now?"},
                   {L"poplogo", L"10105"}};
    SetMessageCaptionsFromLanguage(lang_);
  }
  data::CLangConfig lang_;
};

// Only "Restart now" restarts: every way of dismissing the box means later, and the keyboard
// starts on "Restart later".
TEST_P(RestartPromptTest, LaterIsTheMiddleButtonNowTheRightOneAndEveryDismissalIsLater) {
  std::wstring middle, right;
  bool left_hidden = false;
  BoxAnswerer answerer([&](CMsgBoxDialog& box) {
    left_hidden = !box.buttons()[0].IsVisible();
    middle = box.buttons()[1].caption();
    right = box.buttons()[2].caption();
    if (GetParam().button < 3)
      ClickOn(box, GetParam().button);
    else
      ::SendMessageW(box.hwnd(), GetParam().msg, GetParam().wparam,
                     GetParam().msg == WM_KEYDOWN ? 1 : 0);
  });
  EXPECT_EQ(AskForRestart(nullptr, lang_), GetParam().answer);
  EXPECT_TRUE(left_hidden);
  EXPECT_EQ(middle, L"Restart later");
  EXPECT_EQ(right, L"Restart now");
  // The prompt leaves its captions: the installer ends right after it.
  EXPECT_EQ(MessageCaption(IDOK), L"Restart later");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RestartPromptTest,
    ::testing::Values(RestartCase{"Later", 1, RestartAnswer::kLater},
                      RestartCase{"Now", 2, RestartAnswer::kNow},
                      RestartCase{"Closed", 3, RestartAnswer::kLater, WM_CLOSE, 0},
                      RestartCase{"AltF4", 3, RestartAnswer::kLater, WM_SYSCOMMAND, SC_CLOSE},
                      RestartCase{"EscKey", 3, RestartAnswer::kLater, WM_KEYDOWN, VK_ESCAPE},
                      RestartCase{"EscFromTheDialogManager", 3, RestartAnswer::kLater, WM_COMMAND,
                                  IDCANCEL},
                      RestartCase{"EnterKey", 3, RestartAnswer::kLater, WM_KEYDOWN, VK_RETURN},
                      RestartCase{"SpaceKey", 3, RestartAnswer::kLater, WM_KEYDOWN, VK_SPACE}),
    [](const ::testing::TestParamInfo<RestartCase>& info) {
      return std::string(info.param.name);
    });

TEST(RestartAnswerTest, OnlyCancelRestartsAndABoxThatNeverShowedAsksNothing) {
  EXPECT_EQ(RestartAnswerFromResult(IDOK), RestartAnswer::kLater);
  EXPECT_EQ(RestartAnswerFromResult(IDCANCEL), RestartAnswer::kNow);
  // A dialog that could not be created gives -1. It counts as later, so the machine is not
  // restarted without the user having been asked.
  EXPECT_EQ(RestartAnswerFromResult(-1), RestartAnswer::kLater);
}

}  // namespace
}  // namespace ui
