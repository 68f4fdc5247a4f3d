#include "ui/screens/main_dlg.h"

#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/status_codes.h"
#include "data/lang_config.h"
#include "data/resource_ids.h"
#include "engine/chosen_folder_checks.h"
#include "engine/finish_install.h"
#include "engine/install_proc.h"
#include "engine/installed_version.h"
#include "engine/interactive_start_checks.h"
#include "engine/run_flags.h"
#include "engine/write_test.h"
#include "ui/screens/language_menu.h"
#include "ui/screens/show_message.h"
#include "ui/screens/shutdown_block.h"
#include "ui/screens/user_experience.h"
#include "ui/toolkit/link_opener.h"
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/window_centring.h"
#include "ui/toolkit/window_class.h"

namespace ui {
namespace {

using toolkit::Scaled;
using toolkit::Skin;
using toolkit::SkinBitmap;

constexpr uint32_t kVisible = toolkit::kSomWndVisible;
constexpr uint32_t kVisibleAutoSize = toolkit::kSomWndVisible | toolkit::kSomWndAutoSize;
constexpr uint32_t kHiddenAutoSize = toolkit::kSomWndAutoSize;

constexpr int kInstallButtonWidth = 206;
constexpr int kInstallButtonHeight = 36;
constexpr int kOptionsButtonWidth = 80;
constexpr int kOptionsButtonHeight = 22;
constexpr int kRowGap = 5;
constexpr int kEdgeGap = 10;
// What a long text leaves free at either side of the window.
constexpr int kTextMargin = 8;
constexpr int kProgressTop = 270;
// Half the width of the skin's default logo: every language's logo is placed as that one.
constexpr int kLogoHalfWidth = 117;
constexpr int kLogoTop = 68;

constexpr COLORREF kWhite = 0xFFFFFF;
// A COLORREF holds blue, green and red from high to low byte, so this is red 0, green 0xAE and
// blue 0xFF, a light blue.
constexpr COLORREF kOptionsColour = 0xFFAE00;
constexpr COLORREF kInstallingColour = 0x505050;
constexpr int kTextFont = 0;
constexpr int kInstallingFont = 5;

// Set in OnCreate and cleared in WM_DESTROY, so Handle() gives null before and after the window's
// life.
HWND g_main_window = nullptr;

data::CLangConfig& Lang() { return data::LangConfig(); }

}  // namespace

// The worker may be null. CheckWorkFolder then closes the installer at start-up with
// kStatusNoWorkFolder.
CMainDlg::CMainDlg(engine::CInstallProc* worker, MainDlgHooks hooks)
    : worker_(worker), hooks_(std::move(hooks)) {}

CMainDlg::~CMainDlg() {
  // Done here while the members still exist, because WM_DESTROY uses the message filter, the panel
  // and the shadow.
  if (hwnd()) ::DestroyWindow(hwnd());
}

HWND CMainDlg::Handle() { return g_main_window; }

int CMainDlg::Run(int show_command) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // A run that can show no window at all (a desktop without a display) has done nothing:
  // its caller must not read that as the window's usual 0.
  if (!toolkit::RegisterFrameClass(kClassName, instance)) {
    base::LogFailure(L"main window class not registered", ::GetLastError());
    return base::kExitNoMainWindow;
  }
  RECT rect{0, 0, Scaled(kWidth), Scaled(kHeight)};
  HWND window = Create(kClassName, nullptr, &rect, Lang().Text(L"title").c_str(), kStyle,
                       kExStyle, instance);
  if (!window && !closed_) {
    base::LogFailure(L"main window not created: no window can be shown", ::GetLastError());
    return base::kExitNoMainWindow;
  }
  // Closed by a start-up check: the loop only collects its WM_QUIT.
  if (window) ::ShowWindow(window, show_command);
  return toolkit::MessageLoop::ForCurrentThread().Run();
}

bool CMainDlg::PreTranslateMessage(MSG& msg) {
  // Gives the window a dialog's keyboard handling, such as moving the focus with Tab. True means
  // that the message is used up.
  return hwnd() && ::IsDialogMessageW(hwnd(), &msg);
}

void CMainDlg::EraseBackground(HDC dc, const RECT* /*rect*/) {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const SkinBitmap role =
      installing_ ? SkinBitmap::kInstallingBackground : SkinBitmap::kMainBackground;
  Skin().Bitmap(role)->DrawStretched(dc, 0, 0, client.right, client.bottom, 0);
  if (logo_) {
    logo_->DrawAt(dc, client.right / 2 - Scaled(kLogoHalfWidth), client.top + Scaled(kLogoTop),
                  0);
  }
}

bool CMainDlg::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
  switch (msg) {
    case WM_CREATE:
      in_create_ = true;
      OnCreate();
      in_create_ = false;
      // A check that closed the installer lets the system destroy the window.
      result = closed_ ? -1 : 0;
      return true;
    case WM_DESTROY:
      filter_.Unregister();
      if (options_panel_) options_panel_->DestroyWindow();
      shadow_.DestroyWindow();
      if (g_main_window == hwnd()) g_main_window = nullptr;
      return false;
    case WM_SIZE:
      LayoutControls(LOWORD(lparam));
      return false;
    case WM_CLOSE:
      // An installation half done is never left: the window stays until its end.
      if (!installing_) CloseInstaller(base::kExitSuccess, base::kStatusOk);
      result = 0;
      return true;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      result = 0;
      return true;
    case WM_QUERYENDSESSION:
      result = OnQueryEndSession((static_cast<DWORD>(lparam) & ENDSESSION_LOGOFF) != 0);
      return true;
    case WM_SHOWWINDOW:
      if (wparam) {
        if (!shadow_.hwnd()) shadow_.Create(hwnd());
        PlaceShadow();
        ::ShowWindow(shadow_.hwnd(), SW_SHOWNOACTIVATE);
      } else if (shadow_.hwnd()) {
        ::ShowWindow(shadow_.hwnd(), SW_HIDE);
      }
      return false;
    case WM_MEASUREITEM:
      if (!MeasureLanguageItem(hwnd(), reinterpret_cast<MEASUREITEMSTRUCT*>(lparam))) return false;
      result = TRUE;
      return true;
    case WM_DRAWITEM:
      if (!DrawLanguageItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return false;
      result = TRUE;
      return true;
    case WM_WINDOWPOSCHANGED:
      GluePanel();
      PlaceShadow();
      return false;
    case WM_COMMAND:
      if (HIWORD(wparam) != 0) return false;
      if (LOWORD(wparam) == engine::kProgressCommand) {
        OnProgress(lparam);
      } else {
        OnCommand(LOWORD(wparam));
      }
      result = 0;
      return true;
    case WM_TIMER:
      if (wparam != kEndTimer) return false;
      ::KillTimer(hwnd(), kEndTimer);
      OnInstallEnded();
      return true;
    case WM_LBUTTONDOWN:
      // Not taken by a control: the window is dragged.
      ::SendMessageW(hwnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
      return true;
    default:
      return false;
  }
}

// --- start-up -------------------------------------------------------------------------------

void CMainDlg::OnCreate() {
  filter_.Register(this);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  big_icon_.reset(static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(BW_RES_ICON_APP), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
      ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR)));
  small_icon_.reset(static_cast<HICON>(::LoadImageW(
      instance, MAKEINTRESOURCEW(BW_RES_ICON_APP), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
      ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
  ::SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
  ::SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
  ::SetWindowTextW(hwnd(), Lang().Text(L"title").c_str());
  g_main_window = hwnd();
  installing_ = false;

  CreateControls();
  ::SetWindowPos(hwnd(), nullptr, 0, 0, Scaled(kWidth), Scaled(kHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!options_panel_) {
    options_panel_ = std::make_unique<CConfigDlg>();
    options_panel_->CreatePanel(hwnd());
  }
  SetUpKeyboard();

  // Also recreates the skin's fonts for the language.
  Lang().SetLanguage(Lang().current);
  if (!RunStartChecks()) return;

  ApplyLanguage(false);
  if (closed_) return;
  toolkit::CenterWindow(hwnd());
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  LayoutControls(client.right);
  if (!shadow_.hwnd()) shadow_.Create(hwnd());
  PlaceShadow();
  if (engine::Flags().autodeploy) ::PostMessageW(hwnd(), WM_COMMAND, kInstallId, 0);
}

void CMainDlg::CreateControls() {
  const data::CLangConfig& lang = Lang();
  close_button_.SetImage(Skin().Bitmap(SkinBitmap::kCloseButton));
  close_button_.Create(this, 0, 0, 0, 0, 0, 0, kCloseId, kVisibleAutoSize);

  if (!lang.forced) {
    language_button_.SetBackground(Skin().Bitmap(SkinBitmap::kDropDownButton));
    language_button_.SetTextColor(kWhite);
    language_button_.Create(this, 0, 0, 0, 0, 0, 0, kLanguageId, kVisibleAutoSize);
    language_button_.SetCaption(lang.CurrentName());
  }

  install_button_.SetBackground(Skin().Bitmap(SkinBitmap::kInstallButton));
  install_button_.SetTextColor(kWhite);
  install_button_.set_bold(true);
  install_button_.Create(this, 0, 0, 0, 0, Scaled(kInstallButtonWidth),
                         Scaled(kInstallButtonHeight), kInstallId, kVisible);
  install_button_.SetCaption(lang.Text(L"install"));

  options_button_.set_icon_left(false);
  options_button_.SetIcon(Skin().Bitmap(SkinBitmap::kOptionsOpenChevron), 0);
  options_button_.SetTextColor(kOptionsColour);
  options_button_.Create(this, 0, 0, 0, 0, Scaled(kOptionsButtonWidth),
                         Scaled(kOptionsButtonHeight), kOptionsId, kVisibleAutoSize);
  options_button_.SetCaption(lang.Text(L"custom"));

  licence_box_.Create(this, 0, 0, 0, 0, 0, 0, kLicenceBoxId, kVisibleAutoSize);
  licence_box_.SetChecked(true);
  experience_box_.Create(this, 0, 0, 0, 0, 0, 0, kExperienceBoxId, kVisibleAutoSize);
  experience_box_.SetChecked(true);

  progress_bar_.Create(this, 0, ::GetModuleHandleW(nullptr), BW_RES_PNG_PROGRESS_TRACK,
                       BW_RES_PNG_PROGRESS_FILL);

  // A text longer than the window ends in an ellipsis inside it, its box still in view;
  // the longest shipped texts (Russian) still fit whole.
  const int row_text_width =
      Scaled(kWidth) - 2 * Scaled(kTextMargin) - licence_box_.width() - Scaled(kRowGap);
  licence_text_.set_font(Skin().Font(kTextFont));
  licence_text_.set_max_width(row_text_width);
  licence_text_.Create(this, 0, 0, 0, 0, 0, 0, 0, kVisibleAutoSize);
  licence_text_.SetTextFormat(lang.Text(L"check"), kLicenceLinkId, kPrivacyLinkId);
  experience_text_.set_font(Skin().Font(kTextFont));
  experience_text_.set_max_width(row_text_width);
  experience_text_.Create(this, 0, 0, 0, 0, 0, 0, 0, kVisibleAutoSize);
  experience_text_.SetTextFormat(lang.Text(L"configcheck"), kExperienceLinkId);
  installing_text_.set_font(Skin().Font(kInstallingFont));
  installing_text_.set_max_width(Scaled(kWidth) - 2 * Scaled(kTextMargin));
  installing_text_.Create(this, 0, 0, 0, 0, 0, 0, 0, kHiddenAutoSize);
  installing_text_.SetText(lang.Text(L"intstalling_text"));

  SetLogo();
}

void CMainDlg::SetUpKeyboard() {
  // Reading order, then the folder field of the options panel while it is unfolded.
  SetFocusOrder({&language_button_, &close_button_, &install_button_, &licence_box_,
                 &licence_text_, &experience_box_, &experience_text_, &options_button_});
  if (options_panel_) SetFocusNeighbour(options_panel_.get());
  SetDefaultCommand(kInstallId);
  SetCancelCommand(kCloseId);
  SetFocus(&install_button_);
  // What screen readers call the controls without a caption of their own.
  close_button_.set_accessible_name(toolkit::SystemCloseText(hwnd()));
  licence_box_.set_accessible_label(&licence_text_);
  experience_box_.set_accessible_label(&experience_text_);
}

bool CMainDlg::RunStartChecks() {
  const int worker_status = worker_ ? worker_->status : base::kStatusNoWorkFolder;
  return FollowStartCheck(engine::RunStartChecks(engine::Flags(), worker_status));
}

bool CMainDlg::FollowStartCheck(const engine::StartCheckOutcome& outcome) {
  if (outcome.go_on) return true;
  if (outcome.check == engine::StartCheck::kConflictingProduct) {
    // The message stands in front of the first screen as a fresh installation shows it.
    experience_box_.Show(true);
    experience_text_.Show(true);
    install_button_.SetCaption(Lang().Text(L"install"));
  }
  if (outcome.ask_restart) {
    if (Tell(outcome.message_key, MB_OKCANCEL) == IDOK) {
      engine::ContinueAfterRestart();
      if (hooks_.restart_windows) hooks_.restart_windows();
    }
  } else if (!outcome.message_key.empty()) {
    Tell(outcome.message_key);
  }
  CloseInstaller(base::kExitSuccess, outcome.code);
  return false;
}

// --- commands ---------------------------------------------------------------------------------

void CMainDlg::OnCommand(int id) {
  switch (id) {
    case kCloseId:
      // Also Esc, which knows nothing of the disabled close button.
      if (!installing_) CloseInstaller(base::kExitSuccess, base::kStatusOk);
      break;
    case kInstallId:
      // Also posted by autodeploy, which knows nothing of the licence box.
      if (!installing_ && install_button_.IsEnabled()) StartInstallation();
      break;
    case kOptionsId:
      ToggleOptions();
      break;
    case kLicenceBoxId:
      install_button_.Enable(licence_box_.checked());
      break;
    case kLicenceLinkId:
      OpenLink(L"license_link");
      break;
    case kPrivacyLinkId:
      OpenLink(L"privacy_link");
      break;
    case kLanguageId:
      if (!Lang().forced) OpenLanguageMenu();
      break;
    case kExperienceBoxId:
      WriteUserExperience(experience_box_.checked());
      break;
    case kExperienceLinkId:
      OpenLink(L"user_link");
      break;
    default:
      if (id >= static_cast<int>(kFirstLanguageCommand))
        OnLanguageChosen(static_cast<size_t>(id) - kFirstLanguageCommand);
      break;
  }
}

void CMainDlg::StartInstallation() {
  data::CLangConfig& lang = Lang();
  if (!FollowStartCheck(engine::CheckBeforeInstall())) return;

  if (options_panel_ && options_panel_->CheckDisk(true) != kDiskFine) {
    if (lang.installed) {
      CloseInstaller(base::kExitSuccess, base::kStatusOk);
    } else if (options_panel_->hwnd() && !options_panel_->IsUnfolded()) {
      ::PostMessageW(hwnd(), WM_COMMAND, kOptionsId, 0);
    }
    return;
  }

  if (lang.installed) {
    ::ShowWindow(hwnd(), SW_HIDE);
    if (hooks_.release_self_protection && !hooks_.release_self_protection(lang.install_dir)) {
      CloseInstaller(base::kExitSuccess, base::kStatusSelfProtectionRefused);
      return;
    }
    ::ShowWindow(hwnd(), SW_SHOWDEFAULT);
    Redraw();
  } else if (options_panel_) {
    lang.SetInstallDir(options_panel_->Folder(), false);
  }

  if (!engine::WriteTest(lang.install_dir)) {
    Tell(L"ERROR_NOTWRITEABLE");
    return;
  }

  installing_ = true;
  writing_files_ = true;
  // A worker without its thread or window would never report: the run ends here instead
  // of waiting for ever in a window that cannot be closed.
  if (!worker_ || !worker_->StartInstall(hwnd())) {
    installing_ = false;
    writing_files_ = false;
    const int status = worker_ && worker_->status ? worker_->status : base::kStatusNoWorkFolder;
    Tell(engine::WorkFolderStatusKey(status));
    CloseInstaller(base::kExitSuccess, status);
    return;
  }
  ShowProgressView();
}

bool CMainDlg::OnQueryEndSession(bool logoff) {
  if (!writing_files_) return true;
  // The installation runs: the session waits, and Windows shows why.
  if (!block_reason_) {
    block_reason_ = true;
    CreateShutdownBlockReason(
        hwnd(), Lang().Text(logoff ? L"ID_UPDATE_PROMPT_LOGOFF" : L"ID_UPDATE_PROMPT"));
  }
  base::Log(L"end of the session refused: the installation runs");
  return false;
}

void CMainDlg::EndSessionBlock() {
  writing_files_ = false;
  if (!block_reason_) return;
  block_reason_ = false;
  DestroyShutdownBlockReason(hwnd());
}

void CMainDlg::ShowProgressView() {
  close_button_.Enable(false);
  if (options_panel_) options_panel_->Fold();
  install_button_.Show(false);
  options_button_.Show(false);
  licence_box_.Show(false);
  experience_box_.Show(false);
  licence_text_.Show(false);
  experience_text_.Show(false);
  language_button_.Show(false);
  installing_text_.Show(true);
  progress_bar_.SetPos(0, Scaled(kProgressTop));
  progress_bar_.SetProgress(0);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, Scaled(kWidth), Scaled(kInstallingHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Redraw();
}

void CMainDlg::OnProgress(LPARAM lparam) {
  const unsigned position = LOWORD(lparam);
  const unsigned total = HIWORD(lparam);
  // An empty total carries no progress and would divide by zero. Otherwise 30 of 120 gives 25
  // percent, fractions are cut off, and a position beyond the total is held at 100.
  if (total == 0) return;
  const double share = static_cast<double>(position) / total;
  progress_bar_.SetProgress(std::min(100u, static_cast<unsigned>(share * 100)));
  // Full progress does not finish at once: the timer leaves the full bar in view for kEndDelayMs.
  // The worker's status is read only after that.
  if (position == total) ::SetTimer(hwnd(), kEndTimer, kEndDelayMs, nullptr);
}

void CMainDlg::OnInstallEnded() {
  const int status = worker_ ? worker_->status : base::kStatusNoWorkFolder;
  if (status != base::kStatusOk) {
    EndSessionBlock();
    // Only a payload file that went missing has advice to give (fetch the installer
    // again); every failure is reported under that one code.
    if (status == base::kStatusPayloadFileMissing) Tell(L"ERROR_TEMPNOFILE");
    CloseInstaller(base::kExitSuccess, base::kStatusPayloadFileMissing);
    return;
  }
  if (engine::PendingUninstallNeedsRestart()) engine::Flags().restart_needed = true;
  // The files are in place: the session may end again, the restart prompt included.
  EndSessionBlock();
  // The finishing step: the restart prompt, or the launch of the installed product.
  if (hooks_.finish_install) hooks_.finish_install(hwnd());
  installing_ = false;
  close_button_.Enable(true);
  CloseInstaller(base::kExitSuccess, base::kStatusOk);
}

void CMainDlg::ToggleOptions() {
  if (!options_panel_ || !options_panel_->hwnd()) return;
  if (options_panel_->IsUnfolded()) {
    options_panel_->Fold();
    options_button_.SetIcon(Skin().Bitmap(SkinBitmap::kOptionsOpenChevron), 0);
  } else {
    options_panel_->Unfold(hwnd());
    options_button_.SetIcon(Skin().Bitmap(SkinBitmap::kOptionsCloseChevron), 0);
  }
  // The new icon may change the button's width, and the button is placed by its right edge, so the
  // layout follows. The shadow then grows or shrinks with the panel.
  options_button_.FitWidth();
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  LayoutControls(client.right);
  PlaceShadow();
}

void CMainDlg::OpenLanguageMenu() {
  RECT anchor = language_button_.rect();
  ::MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&anchor), 2);
  OSVERSIONINFOW version{sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Version 5.1 is Windows XP, the one system whose menu items this window draws itself through
  // WM_MEASUREITEM and WM_DRAWITEM.
  const bool xp = ::GetVersionExW(&version) && version.dwMajorVersion == 5 &&
                  version.dwMinorVersion == 1;
#pragma GCC diagnostic pop
  TrackLanguageMenu(hwnd(), anchor, xp);
}

void CMainDlg::OnLanguageChosen(size_t index) {
  data::CLangConfig& lang = Lang();
  if (index >= lang.languages.size() || lang.languages[index].empty()) return;
  // When the language cannot be set, the controls keep their present texts.
  if (!lang.SetLanguage(lang.languages[index])) return;
  if (!lang.forced) ApplyLanguage(true);
}

void CMainDlg::OpenLink(const std::wstring& key) {
  const std::wstring url = Lang().Text(key);
  if (url.empty()) return;
  if (hooks_.open_link) {
    hooks_.open_link(url);
    return;
  }
  // The opener the program installed for every text's links: the elevated installer's
  // browser must not keep its rights.
  toolkit::OpenLink(url);
}

// --- language and layout ----------------------------------------------------------------------

void CMainDlg::ApplyLanguage(bool check_disk) {
  const data::CLangConfig& lang = Lang();
  language_button_.SetCaption(lang.CurrentName());
  language_button_.SetTextColor(kWhite);
  install_button_.SetCaption(lang.Text(L"install"));
  options_button_.SetCaption(L"");
  options_button_.SetCaption(lang.Text(L"custom"));
  options_button_.SetTextColor(kOptionsColour);

  // The fonts were made again for the language: every text takes the new ones.
  RefreshTexts();

  if (!ApplyInstalledState()) return;
  SetLogo();
  if (options_panel_ && options_panel_->hwnd()) options_panel_->RefreshTexts(check_disk);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  LayoutControls(client.right);
  Redraw();
}

void CMainDlg::RefreshTexts() {
  const data::CLangConfig& lang = Lang();
  licence_text_.SetText(L"");
  licence_text_.set_font(Skin().Font(kTextFont));
  licence_text_.SetTextFormat(lang.Text(L"check"), kLicenceLinkId, kPrivacyLinkId);
  installing_text_.SetText(L"");
  installing_text_.set_font(Skin().Font(kInstallingFont));
  installing_text_.SetText(lang.Text(L"intstalling_text"));
  installing_text_.SetColor(kInstallingColour);
  experience_text_.SetText(L"");
  experience_text_.set_font(Skin().Font(kTextFont));
  experience_text_.SetTextFormat(lang.Text(L"configcheck"), kExperienceLinkId);
}

void CMainDlg::OnDpiChanged(int dpi, const RECT* suggested) {
  RECT window{};
  ::GetWindowRect(hwnd(), &window);
  const POINT at = suggested ? POINT{suggested->left, suggested->top}
                             : POINT{window.left, window.top};
  const int scale = toolkit::ScaleForDpi(dpi);
  if (scale != toolkit::UiScale()) {
    // Everything drawn or measured at the old scale is made again at the new one.
    toolkit::SetUiScale(scale);
    Skin().Rescale();
    for (auto& logo : logo_cache_) logo.second->Unload();
    close_button_.SetImage(Skin().Bitmap(SkinBitmap::kCloseButton));
    SetControlSize(&install_button_, Scaled(kInstallButtonWidth), Scaled(kInstallButtonHeight));
    install_button_.SetBackground(Skin().Bitmap(SkinBitmap::kInstallButton));
    SetControlSize(&options_button_, options_button_.width(), Scaled(kOptionsButtonHeight));
    options_button_.SetCaption(options_button_.caption());
    if (language_button_.manager()) language_button_.SetCaption(language_button_.caption());
    licence_box_.SetCaption(L"");
    experience_box_.SetCaption(L"");
    const int row_text_width =
        Scaled(kWidth) - 2 * Scaled(kTextMargin) - licence_box_.width() - Scaled(kRowGap);
    licence_text_.set_max_width(row_text_width);
    experience_text_.set_max_width(row_text_width);
    installing_text_.set_max_width(Scaled(kWidth) - 2 * Scaled(kTextMargin));
    RefreshTexts();
    progress_bar_.Rescale();
    if (installing_) progress_bar_.SetPos(0, Scaled(kProgressTop));
    if (options_panel_) options_panel_->ApplyScale(Scaled(kWidth));
  }
  ::SetWindowPos(hwnd(), nullptr, at.x, at.y, Scaled(kWidth),
                 Scaled(installing_ ? kInstallingHeight : kHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  LayoutControls(client.right);
  GluePanel();
  PlaceShadow();
  Redraw();
}

bool CMainDlg::ApplyInstalledState() {
  const data::CLangConfig& lang = Lang();
  if (!lang.installed) {
    install_button_.SetCaption(lang.Text(L"install"));
    // Written on every pass, whatever the box shows: joining is the default of a fresh
    // installation.
    WriteUserExperience(true);
    return true;
  }
  // -1 stands for a newer installed version, 0 for the same one, which is repaired; anything else
  // is an update.
  switch (engine::CompareInstalledVersion()) {
    case -1:
      Tell(L"ERROR_NEWER_VERSION_INSTALLED");
      CloseInstaller(base::kExitSuccess, base::kStatusNewerVersionInstalled);
      return false;
    case 0:
      install_button_.SetCaption(lang.Text(L"fix"));
      break;
    default:
      install_button_.SetCaption(lang.Text(L"update"));
      break;
  }
  // An upgrade keeps its folder and its language.
  options_button_.Show(false);
  experience_box_.Show(false);
  installing_text_.Show(false);
  experience_text_.Show(false);
  language_button_.Show(false);
  return true;
}

void CMainDlg::SetLogo() {
  const UINT id = static_cast<UINT>(Lang().Number(L"image"));
  // One bitmap is loaded per image number and kept, so returning to a language loads nothing. The
  // cache owns it; logo_ only points to it, and entries must stay while it does.
  std::unique_ptr<toolkit::CSomBitmap>& cached = logo_cache_[id];
  if (!cached)
    cached = std::make_unique<toolkit::CSomBitmap>(::GetModuleHandleW(nullptr), id, 1,
                                                   toolkit::BitmapKind::kPng);
  logo_ = cached.get();
}

void CMainDlg::LayoutControls(int client_width) {
  if (!hwnd()) return;
  RECT r{};
  ::GetClientRect(hwnd(), &r);
  const int w = client_width;
  const int rw = r.right - r.left;

  const int edge = Scaled(kEdgeGap);
  const int gap = Scaled(kRowGap);
  SetControlPos(&close_button_, w - close_button_.width() - edge, edge);
  if (language_button_.manager()) {
    // A caption wider than the room left of the close button is cut inside the window.
    const int room = close_button_.rect().left - 2 * edge;
    if (language_button_.width() > room)
      SetControlRect(&language_button_, 0, 0, room, language_button_.height());
    SetControlPos(&language_button_, close_button_.rect().left - language_button_.width() - edge,
                  edge);
  }
  if (options_button_.width() > rw - 2 * edge)
    SetControlRect(&options_button_, 0, 0, rw - 2 * edge, options_button_.height());
  SetControlPos(&install_button_, r.left + (rw - install_button_.width()) / 2,
                r.top + Scaled(310));
  SetControlPos(&installing_text_, (rw - installing_text_.width()) / 2, Scaled(311));

  const int a = (rw - (licence_text_.width() + licence_box_.width()) - gap) / 2;
  const int licence_y = r.top + Scaled(328) + install_button_.height();
  SetControlPos(&licence_box_, a, licence_y);
  SetControlPos(&licence_text_, a + licence_box_.width() + gap, licence_y);
  const int experience_y = licence_y + licence_box_.height() + gap;
  SetControlPos(&experience_box_, a, experience_y);
  SetControlPos(&experience_text_, a + experience_box_.width() + gap, experience_y);
  SetControlPos(&options_button_, rw - options_button_.width() - edge,
                Scaled(426) - options_button_.height());
}

void CMainDlg::PlaceShadow() {
  if (!shadow_.hwnd()) return;
  if (options_panel_ && options_panel_->hwnd() && options_panel_->IsUnfolded()) {
    RECT window{}, panel{};
    ::GetWindowRect(hwnd(), &window);
    ::GetWindowRect(options_panel_->hwnd(), &panel);
    // Frames window and panel as one shape, from the window's upper left to the panel's lower
    // right corner. This relies on the panel lying directly under the window, which GluePanel
    // keeps up.
    shadow_.PlaceAroundRect(RECT{window.left, window.top, panel.right, panel.bottom});
    return;
  }
  shadow_.PlaceAround(hwnd());
}

void CMainDlg::GluePanel() {
  if (!options_panel_ || !options_panel_->hwnd()) return;
  RECT window{}, panel{};
  ::GetWindowRect(hwnd(), &window);
  ::GetWindowRect(options_panel_->hwnd(), &panel);
  // Centres the panel under the window: a window from 100 to 700 and a panel 500 wide give 150,
  // and equal widths give the window's own left edge.
  const int left =
      window.left + ((window.right - window.left) - (panel.right - panel.left)) / 2;
  ::SetWindowPos(options_panel_->hwnd(), nullptr, left, window.bottom, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainDlg::Redraw() {
  ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// --- ending -------------------------------------------------------------------------------------

int CMainDlg::Tell(const std::wstring& key, UINT kind) {
  // The box is modal and runs messages until it is answered, so timers and posted commands can
  // reach this window before the call returns.
  return ShowMessageKey(hwnd(), key, kind);
}

void CMainDlg::CloseInstaller(int exit_code, int report_code) {
  // Only the first call counts: its codes are the ones reported and returned. The flag is set
  // before the report and the destruction, so a call made during either does nothing. Callers
  // return right afterwards, as the window may be gone.
  if (closed_) return;
  closed_ = true;
  if (report_code != 0 && hooks_.send_failure_report) hooks_.send_failure_report(report_code);
  // During WM_CREATE the window goes when the creation fails.
  if (!in_create_) ::DestroyWindow(hwnd());
  ::PostQuitMessage(exit_code);
}

}  // namespace ui
