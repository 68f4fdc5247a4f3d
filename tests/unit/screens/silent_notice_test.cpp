// The silent run's notice window, with the notification area recorded by the test: what a
// silent upgrade puts there, that it refuses shutdown and log-off until the upgrade ends and
// explains why, and that its loop ends at once when nothing was shown and lingers when
// something was. Plus the user settings a silent upgrade leaves, by installed version.
#include "ui/screens/silent_notice.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/registry.h"
#include "base/system_features.h"
#include "data/lang_config.h"
#include "ui/screens/msg_box_dialog.h"
#include "ui/toolkit/window_base.h"
#include "ui/screens/upgrade_settings.h"

namespace ui {
namespace {

struct TrayCall {
  DWORD message;
  NOTIFYICONDATAW data;
};

class RecordingArea : public INotifyArea {
 public:
  RecordingArea(std::vector<TrayCall>* calls, bool succeed) : calls_(calls), succeed_(succeed) {}
  bool Notify(DWORD message, NOTIFYICONDATAW* data) override {
    calls_->push_back(TrayCall{message, *data});
    return succeed_;
  }

 private:
  std::vector<TrayCall>* calls_;
  bool succeed_;
};

// A window of the test that, reached through the notice's loop after the messages posted
// before it, records whether the notice still has its end timer running and ends the loop.
class LoopProbe {
 public:
  LoopProbe() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LoopProbe::Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BwNoticeLoopProbe";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowW(L"BwNoticeLoopProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~LoopProbe() { ::DestroyWindow(window_); }

  // Posted after the messages that the test posted to `notice` before.
  void PostCheck(HWND notice) {
    notice_ = notice;
    ::PostMessageW(window_, kCheck, 0, 0);
  }
  bool checked() const { return checked_; }
  bool end_timer_was_running() const { return end_timer_was_running_; }

 private:
  static constexpr UINT kCheck = WM_APP + 5;
  static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<LoopProbe*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (msg != kCheck || !self) return ::DefWindowProcW(window, msg, wparam, lparam);
    self->checked_ = true;
    // Taking the timer away tells whether it was set, and spares the test its five seconds.
    self->end_timer_was_running_ =
        ::KillTimer(self->notice_, CSilentMsgHanlder::kEndTimer) != FALSE;
    ::PostQuitMessage(0);
    return 0;
  }

  HWND window_ = nullptr;
  HWND notice_ = nullptr;
  bool checked_ = false;
  bool end_timer_was_running_ = false;
};

class SilentNoticeTest : public ::testing::Test {
 protected:
  SilentNoticeTest() {
    lang_.texts = {{L"title", L"Brightwall"},
                   {L"ID_UPDATE_PROMPT", L"An upgrade is running, please do not turn off"},
                   {L"ID_UPDATE_PROMPT_LOGOFF", L"An upgrade is running, please do not log off"},
                   {L"ID_UPDATE_PROMPT_DONE", L"Program update completed."}};
  }

  std::unique_ptr<CSilentMsgHanlder> MakeNotice(bool upgrade, bool tray_works = true,
                                                bool vista_or_later = true) {
    SilentNoticeSetup setup;
    setup.upgrade = upgrade;
    setup.vista_or_later = vista_or_later;
    auto notice = std::make_unique<CSilentMsgHanlder>(
        setup, &lang_, std::make_unique<RecordingArea>(&calls_, tray_works));
    EXPECT_TRUE(notice->Create());
    return notice;
  }

  // Runs the loop after the install thread's end message, with the probe behind it.
  void FinishAndRun(CSilentMsgHanlder& notice) {
    ::PostMessageW(notice.window(), engine::kSilentInstallDone, 0, 0);
    probe_.PostCheck(notice.window());
    notice.RunLoop();
    ASSERT_TRUE(probe_.checked());
  }

  LRESULT QueryEndSession(CSilentMsgHanlder& notice, LPARAM how) {
    return ::SendMessageW(notice.window(), WM_QUERYENDSESSION, 0, how);
  }

  std::vector<std::wstring> Balloons() const {
    std::vector<std::wstring> texts;
    for (const TrayCall& call : calls_) {
      if (call.message == NIM_MODIFY && (call.data.uFlags & NIF_INFO)) texts.push_back(call.data.szInfo);
    }
    return texts;
  }

  data::CLangConfig lang_;
  std::vector<TrayCall> calls_;
  LoopProbe probe_;
};

TEST_F(SilentNoticeTest, AFreshInstallShowsNothingAllowsShutdownAndEndsAtOnce) {
  auto notice = MakeNotice(false);
  EXPECT_EQ(QueryEndSession(*notice, 0), TRUE);
  EXPECT_EQ(QueryEndSession(*notice, ENDSESSION_LOGOFF), TRUE);
  FinishAndRun(*notice);
  EXPECT_FALSE(probe_.end_timer_was_running());
  EXPECT_FALSE(notice->showed_anything());
  notice.reset();
  EXPECT_TRUE(calls_.empty());
}

TEST_F(SilentNoticeTest, AnUpgradeAddsTheIconWithItsTipAndLingersAfterTheEnd) {
  auto notice = MakeNotice(true);
  FinishAndRun(*notice);
  ASSERT_FALSE(calls_.empty());
  const TrayCall& added = calls_.front();
  EXPECT_EQ(added.message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(added.data.cbSize, 952u);
  EXPECT_EQ(added.data.hWnd, notice->window());
  EXPECT_EQ(added.data.uID, 1u);
  EXPECT_EQ(added.data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_STREQ(added.data.szTip, L"An upgrade is running, please do not turn off");
  EXPECT_STREQ(added.data.szInfoTitle, L"Brightwall");
  EXPECT_EQ(added.data.uTimeout, 5000u);
  EXPECT_TRUE(probe_.end_timer_was_running());
  // No shutdown was refused: no balloon.
  EXPECT_TRUE(Balloons().empty());
  notice.reset();
  EXPECT_EQ(calls_.back().message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(SilentNoticeTest, AnUpgradeThatCouldNotShowItsIconEndsAtOnce) {
  auto notice = MakeNotice(true, /*tray_works=*/false);
  FinishAndRun(*notice);
  EXPECT_FALSE(notice->showed_anything());
  EXPECT_FALSE(probe_.end_timer_was_running());
}

struct RefusalCase {
  const char* name;
  LPARAM how;
  const wchar_t* balloon;
};

class RefusalTest : public SilentNoticeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusesWhileTheUpgradeRunsAndExplainsAndSaysWhenItEnded) {
  auto notice = MakeNotice(true);
  EXPECT_EQ(QueryEndSession(*notice, GetParam().how), FALSE);
  EXPECT_TRUE(notice->blocking());
  FinishAndRun(*notice);
  EXPECT_FALSE(notice->blocking());
  EXPECT_EQ(Balloons(),
            (std::vector<std::wstring>{GetParam().balloon, L"Program update completed."}));
  EXPECT_TRUE(probe_.end_timer_was_running());
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RefusalTest,
    ::testing::Values(RefusalCase{"Shutdown", 0, L"An upgrade is running, please do not turn off"},
                      RefusalCase{"Logoff", static_cast<LPARAM>(ENDSESSION_LOGOFF),
                                  L"An upgrade is running, please do not log off"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A system that lacks the shutdown-reason functions (as XP does) still gets the refusal and
// its explanation; only the reason shown by Windows is missing.
TEST_F(SilentNoticeTest, WithoutTheShutdownReasonFunctionsTheRefusalStillHolds) {
  base::ScopedMissingFeatures xp{"ShutdownBlockReasonCreate", "ShutdownBlockReasonDestroy"};
  auto notice = MakeNotice(true);
  EXPECT_EQ(QueryEndSession(*notice, 0), FALSE);
  EXPECT_TRUE(notice->blocking());
  FinishAndRun(*notice);
  EXPECT_FALSE(notice->blocking());
  EXPECT_EQ(Balloons(), (std::vector<std::wstring>{L"An upgrade is running, please do not turn off",
                                                   L"Program update completed."}));
}

// Before Vista there are no balloons: the refusal is explained in the message box, one box
// at a time however often Windows asks.
// Inside the box's own loop: Windows asks again, that request arrives, then the box closes.
struct XpBoxScript {
  static inline CSilentMsgHanlder* notice = nullptr;
  static inline LoopProbe* probe = nullptr;
  static inline std::vector<std::wstring> shown;
  static inline int dialogs_created = 0;

  // Every dialog window created on this thread: the boxes.
  static LRESULT CALLBACK CountDialogs(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND) {
      const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
      if (create->lpszClass == WC_DIALOG) ++dialogs_created;
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }

  static BOOL CALLBACK Find(HWND window, LPARAM out) {
    auto* box = dynamic_cast<CMsgBoxDialog*>(toolkit::DialogBase::FromHandle(window));
    if (box) *reinterpret_cast<CMsgBoxDialog**>(out) = box;
    return box ? FALSE : TRUE;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    CMsgBoxDialog* box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &Find, reinterpret_cast<LPARAM>(&box));
    if (!box || !shown.empty()) return;
    shown.push_back(box->lines().front()->text());
    EXPECT_EQ(::SendMessageW(notice->window(), WM_QUERYENDSESSION, 0, 0), FALSE);
    // Posted after the second request: that one is handled (and dropped) first. The install
    // ends once the box is closed.
    ::PostMessageW(box->hwnd(), WM_CLOSE, 0, 0);
    ::PostMessageW(notice->window(), engine::kSilentInstallDone, 0, 0);
    probe->PostCheck(notice->window());
  }
};

TEST_F(SilentNoticeTest, BeforeVistaARefusalShowsOneBoxWhileItIsOpen) {
  auto notice = MakeNotice(true, true, /*vista_or_later=*/false);
  XpBoxScript::notice = notice.get();
  XpBoxScript::probe = &probe_;
  XpBoxScript::shown.clear();
  XpBoxScript::dialogs_created = 0;
  HHOOK hook = ::SetWindowsHookExW(WH_CBT, &XpBoxScript::CountDialogs, nullptr,
                                   ::GetCurrentThreadId());
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &XpBoxScript::OnTimer);
  EXPECT_EQ(QueryEndSession(*notice, 0), FALSE);
  notice->RunLoop();
  ::KillTimer(nullptr, timer);
  ::UnhookWindowsHookEx(hook);
  ASSERT_TRUE(probe_.checked());
  EXPECT_EQ(XpBoxScript::dialogs_created, 1);
  EXPECT_EQ(XpBoxScript::shown,
            (std::vector<std::wstring>{L"An upgrade is running, please do not turn off"}));
  // The box counts as shown: the notice stays its five seconds.
  EXPECT_TRUE(probe_.end_timer_was_running());
  // No balloon for the refusal before Vista; the completion one after it.
  EXPECT_EQ(Balloons(), (std::vector<std::wstring>{L"Program update completed."}));
}

// --- user settings ------------------------------------------------------------------

struct VersionCase {
  int major, minor;
  UpgradeSetting setting;
};

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, TheInstalledVersionDecides) {
  EXPECT_EQ(UpgradeSettingFor(GetParam().major, GetParam().minor), GetParam().setting);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionTest,
                         ::testing::Values(VersionCase{4, 9, UpgradeSetting::kUpgradePrompt},
                                           VersionCase{5, 0, UpgradeSetting::kUpgradePrompt},
                                           VersionCase{5, 1, UpgradeSetting::kUpgradePrompt},
                                           VersionCase{5, 2, UpgradeSetting::kShowTipsBit},
                                           VersionCase{5, 3, UpgradeSetting::kNone},
                                           VersionCase{6, 0, UpgradeSetting::kNone}));

// A root of the test's own under HKCU, removed before and after.
class SettingsRoot : public ::testing::Test {
 protected:
  static constexpr wchar_t kRoot[] = L"Software\\BrightwallTests\\NoticeSettings";
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    ASSERT_EQ(root_.Create(HKEY_CURRENT_USER, kRoot, KEY_ALL_ACCESS), ERROR_SUCCESS);
  }
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }
  std::optional<DWORD> Read(const wchar_t* name) {
    base::RegKey key;
    if (key.Open(root_.get(), kExperienceKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) return std::nullopt;
    return key.ReadDword(name);
  }
  base::RegKey root_;
};

TEST_F(SettingsRoot, BelowFivePointTwoTheProductShowsItsUpgradePrompt) {
  EXPECT_TRUE(WriteUpgradeSetting(root_.get(), UpgradeSetting::kUpgradePrompt));
  EXPECT_EQ(Read(kUpgradePromptValue), 1u);
  EXPECT_FALSE(Read(kShowTipsValue).has_value());
}

TEST_F(SettingsRoot, FivePointTwoGainsTheTipBitAndKeepsItsOtherBits) {
  base::RegKey key;
  ASSERT_EQ(key.Create(root_.get(), kExperienceKey, KEY_SET_VALUE), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(kShowTipsValue, 0x21), ERROR_SUCCESS);
  EXPECT_TRUE(WriteUpgradeSetting(root_.get(), UpgradeSetting::kShowTipsBit));
  EXPECT_EQ(Read(kShowTipsValue), 0x29u);
  EXPECT_FALSE(Read(kUpgradePromptValue).has_value());
}

TEST_F(SettingsRoot, AMissingTipsValueCountsAsZeroAndLaterVersionsWriteNothing) {
  EXPECT_TRUE(WriteUpgradeSetting(root_.get(), UpgradeSetting::kNone));
  EXPECT_FALSE(Read(kShowTipsValue).has_value());
  EXPECT_TRUE(WriteUpgradeSetting(root_.get(), UpgradeSetting::kShowTipsBit));
  EXPECT_EQ(Read(kShowTipsValue), 8u);
}

}  // namespace
}  // namespace ui
