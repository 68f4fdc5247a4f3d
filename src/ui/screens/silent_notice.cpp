#include "ui/screens/silent_notice.h"

#include <algorithm>

#include "base/message_loop.h"
#include "data/lang_config.h"
#include "data/resource_ids.h"
#include "ui/screens/message_captions.h"
#include "ui/screens/show_message.h"
#include "ui/screens/shutdown_block.h"
#include "ui/screens/upgrade_settings.h"
#include "ui/toolkit/gdiplus_loader.h"
#include "ui/toolkit/skin.h"

namespace ui {
namespace {

constexpr wchar_t kFallbackCaption[] = L"Tovren Brightwall";
constexpr DWORD kBalloonTimeoutMs = 5000;
// The layout Windows XP knows; later systems accept it too.
constexpr DWORD kTrayDataSize = NOTIFYICONDATAW_V3_SIZE;
static_assert(sizeof(void*) != 4 || kTrayDataSize == 952, "the XP layout");

// Only one notice box at a time in the process: further requests are dropped while it is
// open.
bool g_notice_box_open = false;

class SystemNotifyArea : public INotifyArea {
 public:
  bool Notify(DWORD message, NOTIFYICONDATAW* data) override {
    return ::Shell_NotifyIconW(message, data) != FALSE;
  }
};

// Loaded without LR_SHARED, so the caller owns the icon and UniqueIcon has to free it.
base::UniqueIcon LoadSmallIcon(int id) {
  return base::UniqueIcon(static_cast<HICON>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON,
                   ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0)));
}

// Copies at most `limit` characters of `text` into `target` (room for limit + 1).
template <size_t N>
void CopyText(wchar_t (&target)[N], const std::wstring& text, size_t limit) {
  const size_t length = std::min({text.size(), limit, N - 1});
  std::copy_n(text.c_str(), length, target);
  target[length] = L'\0';
}

}  // namespace

// lang_ is a reference, so the language object must outlive this one.
CSilentMsgHanlder::CSilentMsgHanlder(SilentNoticeSetup setup, data::CLangConfig* lang,
                                     std::unique_ptr<INotifyArea> area)
    : setup_(setup),
      lang_(lang ? *lang : data::LangConfig()),
      area_(area ? std::move(area) : std::make_unique<SystemNotifyArea>()),
      icon_a_(LoadSmallIcon(BW_RES_ICON_TRAY)),
      icon_b_(LoadSmallIcon(BW_RES_ICON_TRAY_DIM)) {
  tray_.cbSize = kTrayDataSize;
  tray_.uID = kTrayIconId;
  // NIF_INFO is left out, so adding the icon shows no balloon; the title and timeout set below
  // wait for ShowBalloon.
  tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  tray_.uCallbackMessage = kTrayCallback;
  tray_.hIcon = icon_a_.get();
  CopyText(tray_.szTip, lang_.Text(L"ID_UPDATE_PROMPT"), 127);
  tray_.uTimeout = kBalloonTimeoutMs;
  CopyText(tray_.szInfoTitle, lang_.Text(L"title"), 63);
}

// The icon goes first because the system knows it by window and id, and the block is lifted while
// its window still exists. The icon handles are members and are freed only after this body.
CSilentMsgHanlder::~CSilentMsgHanlder() {
  if (icon_added_) NotifyTray(NIM_DELETE);
  if (window_) {
    BlockShutdown(false, false);
    ::DestroyWindow(window_);
  }
}

bool CSilentMsgHanlder::Create() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = &CSilentMsgHanlder::WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  ::RegisterClassExW(&wc);
  std::wstring caption = lang_.Text(L"title");
  if (caption.empty()) caption = kFallbackCaption;
  // A zero-sized popup without WS_VISIBLE stays unseen but is still a top-level window, so it
  // receives WM_QUERYENDSESSION, which a message-only window would not. `this` travels to
  // WindowProc in the creation data.
  window_ = ::CreateWindowExW(WS_EX_WINDOWEDGE, kWindowClass, caption.c_str(), WS_POPUP, 0, 0, 0,
                              0, ::GetDesktopWindow(), nullptr, instance, this);
  if (!window_) return false;
  tray_.hWnd = window_;
  // The window keeps the icons of the program; the system does not free shared ones.
  HICON big = ::LoadIconW(instance, MAKEINTRESOURCEW(BW_RES_ICON_APP));
  if (big) {
    ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(big));
  }
  return true;
}

void CSilentMsgHanlder::RunLoop() {
  if (window_ && setup_.upgrade) StartUpgradeNotice();
  base::RunMessageLoop();
}

void CSilentMsgHanlder::StartUpgradeNotice() {
  if (setup_.installed_major) {
    WriteUpgradeSetting(HKEY_CURRENT_USER,
                        UpgradeSettingFor(*setup_.installed_major, setup_.installed_minor));
  }
  icon_added_ = NotifyTray(NIM_ADD);
  if (icon_added_) showed_anything_ = true;
  ::SetTimer(window_, kBlinkTimer, kBlinkPeriodMs, nullptr);
}

bool CSilentMsgHanlder::NotifyTray(DWORD message) { return area_->Notify(message, &tray_); }

// Repeated refusals register the reason once but post a notice each time, so the registered text
// stays that of the first refusal. Posting lets the session query be answered at once instead of
// waiting behind a modal box. Unblocking when nothing is blocked does nothing.
void CSilentMsgHanlder::BlockShutdown(bool block, bool logoff) {
  if (block) {
    if (!blocking_) {
      blocking_ = true;
      if (setup_.vista_or_later) {
        CallShutdownBlockReason(
            true, lang_.Text(logoff ? L"ID_UPDATE_PROMPT_LOGOFF" : L"ID_UPDATE_PROMPT"));
      }
    }
    ::PostMessageW(window_, kSilentShowNotice, logoff ? 1 : 0, 0);
    return;
  }
  if (!blocking_) return;
  blocking_ = false;
  if (setup_.vista_or_later) CallShutdownBlockReason(false, L"");
}

void CSilentMsgHanlder::ShowBalloon(const std::wstring& key) {
  const std::wstring text = lang_.Text(key);
  if (text.empty()) return;
  // The flag stays set in tray_ from here on, which is why the pulse sends a copy with its own
  // flags. The balloon modifies an existing icon; if that fails, nothing counts as shown.
  tray_.uFlags |= NIF_INFO;
  tray_.dwInfoFlags = NIIF_INFO;
  CopyText(tray_.szInfo, text, 255);
  if (NotifyTray(NIM_MODIFY)) showed_anything_ = true;
}

void CSilentMsgHanlder::CallShutdownBlockReason(bool create, const std::wstring& reason) {
  if (create) {
    CreateShutdownBlockReason(window_, reason);
  } else {
    DestroyShutdownBlockReason(window_);
  }
}

void CSilentMsgHanlder::OnShowNotice(bool logoff) {
  const wchar_t* key = logoff ? L"ID_UPDATE_PROMPT_LOGOFF" : L"ID_UPDATE_PROMPT";
  if (setup_.vista_or_later) {
    ShowBalloon(key);
    return;
  }
  // The open box's modal loop still dispatches this window's messages, so a second refusal can
  // arrive here before the first box is closed.
  if (g_notice_box_open) return;
  ShowNoticeBox(lang_.Text(key));
}

void CSilentMsgHanlder::ShowNoticeBox(const std::wstring& text) {
  g_notice_box_open = true;
  {
    toolkit::ScopedGdiplus gdiplus;
    // The silent road made no fonts or captions for boxes: the current language's, now.
    const std::wstring current = lang_.current;
    lang_.SetLanguage(current);
    toolkit::Skin().SetFontFace(lang_.UiFontFace());
    SetMessageCaptionsFromLanguage(lang_);
    // Set before the box opens, because the end of the installation can be handled inside its
    // modal loop, where OnInstallDone reads this flag.
    showed_anything_ = true;
    ShowMessage(::GetDesktopWindow(), lang_.Number(L"poplogo"), text, MB_OK);
  }
  g_notice_box_open = false;
}

void CSilentMsgHanlder::OnInstallDone() {
  ::KillTimer(window_, kBlinkTimer);
  // Remembered before BlockShutdown clears it: the closing balloon is only for a user who was
  // refused. That balloon comes before the check below because it may itself set showed_anything_.
  const bool was_blocking = blocking_;
  BlockShutdown(false, false);
  if (was_blocking) ShowBalloon(L"ID_UPDATE_PROMPT_DONE");
  // Nobody saw anything: nothing to leave on screen for a while.
  if (!showed_anything_) {
    ::PostQuitMessage(0);
    return;
  }
  ::SetTimer(window_, kEndTimer, kEndDelayMs, nullptr);
}

LRESULT CSilentMsgHanlder::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_QUERYENDSESSION:
      // A silent upgrade refuses until its window is gone, the last seconds after the end
      // included.
      if (!setup_.upgrade) return TRUE;
      BlockShutdown(true, (static_cast<DWORD>(lparam) & ENDSESSION_LOGOFF) != 0);
      return FALSE;
    case kSilentShowNotice:
      OnShowNotice(wparam == 1);
      return 0;
    case engine::kSilentInstallDone:
      OnInstallDone();
      return 0;
    case WM_TIMER:
      if (wparam == kBlinkTimer) {
        showing_b_ = !showing_b_;
        // The pulse changes only the picture: NIF_ICON alone in a copy keeps a balloon from being
        // raised again every 500 ms. The first tick shows icon_b_, the next icon_a_.
        NOTIFYICONDATAW swap = tray_;
        swap.uFlags = NIF_ICON;
        swap.hIcon = showing_b_ ? icon_b_.get() : icon_a_.get();
        area_->Notify(NIM_MODIFY, &swap);
        return 0;
      }
      // System timers repeat, so this one is stopped at its first tick.
      if (wparam == kEndTimer) {
        ::KillTimer(window_, kEndTimer);
        ::PostQuitMessage(0);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

LRESULT CALLBACK CSilentMsgHanlder::WindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  auto* self = reinterpret_cast<CSilentMsgHanlder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<CSilentMsgHanlder*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // window_ is still null while CreateWindowExW runs, so creation messages get default handling.
  // After WM_NCDESTROY the stored pointer is gone, and later messages no longer reach the object.
  if (!self || self->window_ != window) return ::DefWindowProcW(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

}  // namespace ui
