// The hidden window of a silent run. It owns the run's message loop; the install thread
// tells it with kSilentInstallDone that the installation has ended. On a silent upgrade it
// also keeps a pulsing icon in the notification area, leaves the product its two user
// settings and refuses shutdown and log-off while it runs, explaining why in a balloon (a
// message box before Windows Vista).
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "base/scoped_gdi.h"
#include "engine/notice_window.h"

namespace data {
class CLangConfig;
}

namespace ui {

// Posted to itself when a refused shutdown is to be explained; wParam 1: it was a log-off.
constexpr UINT kSilentShowNotice = WM_USER + 1;

// The notification area as the notice uses it (Shell_NotifyIconW); tests give their own.
class INotifyArea {
 public:
  virtual ~INotifyArea() = default;
  virtual bool Notify(DWORD message, NOTIFYICONDATAW* data) = 0;
};

// What start-up knows about the run.
struct SilentNoticeSetup {
  // The run is silent and the product is already installed.
  bool upgrade = false;
  // Major and minor of the installed product's version module; unset when unreadable.
  std::optional<int> installed_major;
  int installed_minor = 0;
  // Windows Vista or later: balloons and shutdown-block reasons instead of the message box.
  bool vista_or_later = true;
};

class CSilentMsgHanlder : public engine::ISilentNotice {
 public:
  static constexpr wchar_t kWindowClass[] = L"BrightwallSilentNotice";
  static constexpr UINT_PTR kBlinkTimer = 100;
  static constexpr UINT kBlinkPeriodMs = 500;
  static constexpr UINT_PTR kEndTimer = 200;
  static constexpr UINT kEndDelayMs = 5000;
  static constexpr UINT kTrayIconId = 1;
  // The icon's callback message: the window ignores tray mouse events.
  static constexpr UINT kTrayCallback = WM_APP + 1;

  // Loads both icons and prepares the tray data from `lang`'s current texts. `area` null:
  // the system's notification area.
  explicit CSilentMsgHanlder(SilentNoticeSetup setup = {}, data::CLangConfig* lang = nullptr,
                             std::unique_ptr<INotifyArea> area = nullptr);
  // Removes the icon, lifts any block, destroys the window.
  ~CSilentMsgHanlder() override;
  CSilentMsgHanlder(const CSilentMsgHanlder&) = delete;
  CSilentMsgHanlder& operator=(const CSilentMsgHanlder&) = delete;

  // Creates the hidden window on the calling thread; false when it cannot be created.
  bool Create() override;
  // On an upgrade: the user settings, the icon and its pulse; then the loop, until WM_QUIT.
  // The loop ends as soon as kSilentInstallDone arrives when nothing was ever shown, and
  // kEndDelayMs later when the icon, a balloon or a box was.
  void RunLoop() override;
  HWND window() const override { return window_; }

  // On block (when not blocking yet) registers the shutdown-block reason and, every time,
  // asks for the notice; on unblock lifts the reason.
  void BlockShutdown(bool block, bool logoff);
  // A balloon on the icon with the text of `key`, unless that text is empty.
  void ShowBalloon(const std::wstring& key);

  bool blocking() const { return blocking_; }
  // The icon, a balloon or a box was shown during this run.
  bool showed_anything() const { return showed_anything_; }
  const NOTIFYICONDATAW& tray_data() const { return tray_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void StartUpgradeNotice();
  bool NotifyTray(DWORD message);
  void OnShowNotice(bool logoff);
  void ShowNoticeBox(const std::wstring& text);
  void OnInstallDone();
  void CallShutdownBlockReason(bool create, const std::wstring& reason);

  SilentNoticeSetup setup_;
  data::CLangConfig& lang_;
  std::unique_ptr<INotifyArea> area_;
  base::UniqueIcon icon_a_;
  base::UniqueIcon icon_b_;
  NOTIFYICONDATAW tray_{};
  HWND window_ = nullptr;
  bool icon_added_ = false;
  bool showing_b_ = false;
  bool blocking_ = false;
  bool showed_anything_ = false;
};

}  // namespace ui
