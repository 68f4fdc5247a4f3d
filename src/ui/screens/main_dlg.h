// CMainDlg: the interactive installer's window. A borderless, skinned 552-pixel-wide window
// with the logo, the language drop-down, the close button, the Install button, the licence
// and user-experience boxes and the Options button that unfolds the options panel. Before it
// shows anything it runs the start-up checks, each of which may close the installer with a
// message. Install hands the folder to the install worker and shrinks the window to the
// progress view; when the worker reports the end the window runs the finishing step and
// closes. The window always ends its message loop with exit code 0; a window that cannot be
// created at all ends the run with kExitNoMainWindow.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "base/scoped_gdi.h"
#include "ui/screens/config_dlg.h"
#include "ui/screens/main_dlg_hooks.h"
#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/som_bitmap.h"
#include "ui/toolkit/som_button3.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/som_button_dropdown.h"
#include "ui/toolkit/som_button_icon.h"
#include "ui/toolkit/som_check.h"
#include "ui/toolkit/som_progress.h"
#include "ui/toolkit/som_text.h"
#include "ui/toolkit/som_wnd_manager.h"
#include "ui/toolkit/tooltip_impl.h"
#include "ui/toolkit/window_base.h"

namespace engine {
class CInstallProc;
struct StartCheckOutcome;
}

namespace ui {

class CMainDlg : public toolkit::WindowBase,
                 public toolkit::CSomWndManager,
                 public toolkit::IMessageFilter {
 public:
  static constexpr const wchar_t* kClassName = L"VantorInstallerClass";
  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU
  static constexpr DWORD kStyle = 0x96080000;
  // WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE
  static constexpr DWORD kExStyle = 0x00050100;
  static constexpr int kWidth = 552;
  static constexpr int kHeight = 434;
  static constexpr int kInstallingHeight = 366;

  enum CommandId : int {
    kCloseId = 8,
    kInstallId = 5000,
    kOptionsId = 5001,
    kLicenceBoxId = 5002,
    kLicenceLinkId = 5006,
    kPrivacyLinkId = 5007,
    kLanguageId = 5008,
    kExperienceBoxId = 5009,
    kExperienceLinkId = 5010,
  };
  static constexpr UINT_PTR kEndTimer = 1001;
  static constexpr UINT kEndDelayMs = 200;

  // `worker` is the global install worker; it outlives the window.
  CMainDlg(engine::CInstallProc* worker, MainDlgHooks hooks);
  ~CMainDlg() override;

  // Creates the window (which runs the start-up checks) and pumps the thread's messages
  // until the window has closed. Answers the exit code of the loop, always 0, or
  // kExitNoMainWindow when no window could be created (nothing was shown or done).
  int Run(int show_command);

  // The installer's main window while it exists (the owner of its message boxes); null
  // before and after.
  static HWND Handle();

  // Hands a thread message to IsDialogMessage of this window.
  bool PreTranslateMessage(MSG& msg) override;
  // The skin's background (the installing one while installing) and the logo.
  void EraseBackground(HDC dc, const RECT* rect) override;

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  // Start-up: controls, then the engine's start checks; false when one closed the installer.
  void OnCreate();
  void CreateControls();
  bool RunStartChecks();
  // Shows what a start check asks for and closes the installer when it does not go on;
  // true when it goes on.
  bool FollowStartCheck(const engine::StartCheckOutcome& outcome);

  void OnCommand(int id);
  void StartInstallation();
  void ShowProgressView();
  void OnProgress(LPARAM lparam);
  void OnInstallEnded();
  // Whether the session may end now (not while the installation runs).
  bool OnQueryEndSession(bool logoff);
  void EndSessionBlock();
  void SetUpKeyboard();
  void ToggleOptions();
  void OpenLanguageMenu();
  void OnLanguageChosen(size_t index);
  void OpenLink(const std::wstring& key);

  void ApplyLanguage(bool check_disk);
  // The texts again in the current fonts (after the fonts were made anew).
  void RefreshTexts();
  // WM_DPICHANGED: the windows' scale of `dpi`, the window at `suggested` (screen; null:
  // where it is).
  void OnDpiChanged(int dpi, const RECT* suggested);
  bool ApplyInstalledState();
  void SetLogo();
  void LayoutControls(int client_width);
  void PlaceShadow();
  void GluePanel();
  void Redraw();

  // Shows the language table's message `key` with OK (or the given buttons).
  int Tell(const std::wstring& key, UINT kind = MB_OK);
  // Reports `report_code` when it is not 0, destroys the window and ends the loop with
  // `exit_code`.
  void CloseInstaller(int exit_code, int report_code);

  engine::CInstallProc* worker_;
  MainDlgHooks hooks_;
  std::unique_ptr<CConfigDlg> options_panel_;
  toolkit::CSomWndTipImpl<toolkit::CSomButton3> close_button_;
  std::map<UINT, std::unique_ptr<toolkit::CSomBitmap>> logo_cache_;
  toolkit::CSomBitmap* logo_ = nullptr;
  toolkit::CSomButton4 install_button_;
  toolkit::CLFCheckBox licence_box_;
  toolkit::CLFCheckBox experience_box_;
  toolkit::CSomTextWnd licence_text_;
  toolkit::CSomTextWnd experience_text_;
  toolkit::C2LayerProgressBar progress_bar_;
  toolkit::CSomTextWnd installing_text_;
  toolkit::CShadow shadow_;
  toolkit::CIconButton options_button_;
  toolkit::CDropDownButton language_button_;
  bool installing_ = false;
  bool writing_files_ = false;  // from Install to the worker's end: the session may not end
  bool block_reason_ = false;   // the reason Windows shows for that is registered

  toolkit::ScopedMessageFilter filter_;
  base::UniqueIcon big_icon_;
  base::UniqueIcon small_icon_;
  bool in_create_ = false;
  bool closed_ = false;
};

}  // namespace ui
