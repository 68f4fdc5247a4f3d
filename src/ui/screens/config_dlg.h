// CConfigDlg: the options panel that unfolds under the main window. It shows the
// install-folder label, the free and total space of the folder's drive and the folder in a
// field that opens the system's folder picker; it validates a picked folder and, before
// every installation, checks the drive again. Its disk state decides whether the main
// window may start the installation.
#pragma once

#include <windows.h>

#include <string>

#include "ui/screens/config_dlg_services.h"
#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/som_button_path.h"
#include "ui/toolkit/som_text.h"
#include "ui/toolkit/som_wnd_manager.h"
#include "ui/toolkit/tooltip_window.h"
#include "ui/toolkit/window_base.h"

namespace ui {

// What the last disk check found.
enum DiskState : int {
  kDiskFine = 0,
  kDiskNotEnoughSpace = 1,  // 300,000,000 bytes or less free
  kDiskNotUsable = 2,       // not a fixed local disk
};

class CConfigDlg : public toolkit::WindowBase,
                   public toolkit::CSomWndManager,
                   public toolkit::IMessageFilter {
 public:
  static constexpr const wchar_t* kClassName = L"BrightwallOptionsPanel";
  static constexpr int kPanelHeight = 98;
  static constexpr int kFolderButtonId = 5005;
  static constexpr int kFolderButtonWidth = 500;
  static constexpr int kFolderButtonHeight = 22;

  class CPathButton : public toolkit::CPathButton {};

  explicit CConfigDlg(ConfigDlgServices services = SystemConfigDlgServices());
  ~CConfigDlg() override;

  // Creates the panel hidden, owned by `main_window` (which also owns its message boxes and
  // the folder picker), with the main window's width and kPanelHeight. Null on failure.
  HWND CreatePanel(HWND main_window);
  // Unfolds the panel directly under `main_window` (its left, its bottom, its width)
  // without activating it; Fold hides it. The panel is never destroyed by closing.
  void Unfold(HWND main_window);
  void Fold();
  bool IsUnfolded() const;

  // Checks the folder's drive: its kind, then its room, and refreshes the space line. With
  // messages a problem is shown and the state stays set (the main window then refuses to
  // install); without, the state is reset to kDiskFine. Answers the state.
  int CheckDisk(bool show_messages);
  // The label again from the current language, then CheckDisk and the layout.
  void RefreshTexts(bool show_messages);
  // After the windows' scale changed: the folder field's size, the texts and the layout
  // again, the panel `width` wide and as high as the scale makes it (no messages).
  void ApplyScale(int width);
  // Opens the folder picker and takes the picked folder when it passes the checks.
  void BrowseFolder();

  // The folder the installation will use.
  const std::wstring& Folder() const { return folder_; }
  // The state after the last check.
  int DiskState() const { return disk_state_; }

  // The controls, for the tests of the panel.
  const toolkit::CSomTextWnd& label() const { return label_; }
  const toolkit::CSomTextWnd& disk_text() const { return disk_text_; }
  const CPathButton& folder_button() const { return folder_button_; }

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  bool PreTranslateMessage(MSG& msg) override;
  void EraseBackground(HDC dc, const RECT* rect) override;

 private:
  void OnCreate();
  void LayoutPanel();
  // The space line of `folder`'s drive; false when the drive's space cannot be read (the
  // line then stays as it was).
  bool ShowSpaceOf(const std::wstring& folder, ULONGLONG* free_bytes);
  void ShowFolder(const std::wstring& folder);
  void Tell(const std::wstring& key);
  HWND MessageOwner() const;

  ConfigDlgServices services_;
  toolkit::CSomTextWnd label_;
  toolkit::CSomTextWnd disk_text_;
  CPathButton folder_button_;
  toolkit::CSomToolTipAdpater tooltip_;
  toolkit::ScopedMessageFilter filter_;
  std::wstring folder_;
  int disk_state_ = kDiskFine;
};

}  // namespace ui
