#include "ui/screens/config_dlg.h"

#include "base/files.h"
#include "data/lang_config.h"
#include "engine/chosen_folder_checks.h"
#include "engine/drive_checks.h"
#include "ui/screens/space_line.h"
#include "ui/toolkit/dpi_scale.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/window_class.h"

namespace ui {
namespace {

constexpr COLORREF kTextColour = 0x606060;
constexpr COLORREF kFolderColour = 0x505050;
constexpr int kMargin = 26;
constexpr int kLabelTop = 30;
constexpr int kFolderGap = 8;
// Appended to a picked folder, so that the root of D: gives D:\Tovren\Brightwall.
constexpr wchar_t kProductSubfolder[] = L"Tovren\\Brightwall";

std::wstring InitialFolder(const ConfigDlgServices& services) {
  const data::CLangConfig& config = data::LangConfig();
  if (config.installed && !config.install_dir.empty()) return config.install_dir;
  return services.default_folder ? services.default_folder() : std::wstring();
}

}  // namespace

CConfigDlg::CConfigDlg(ConfigDlgServices services) : services_(std::move(services)) {}

CConfigDlg::~CConfigDlg() {
  // The window goes while the controls and the manager it routes to still exist.
  if (hwnd()) DestroyWindow();
}

HWND CConfigDlg::CreatePanel(HWND main_window) {
  if (hwnd()) return hwnd();
  if (!toolkit::RegisterFrameClass(kClassName)) return nullptr;
  RECT owner_rect{};
  ::GetWindowRect(main_window, &owner_rect);
  const RECT rect{0, 0, owner_rect.right - owner_rect.left, toolkit::Scaled(kPanelHeight)};
  return Create(kClassName, main_window, &rect, L"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                WS_EX_TOOLWINDOW);
}

void CConfigDlg::Unfold(HWND main_window) {
  if (!hwnd()) return;
  RECT owner_rect{};
  ::GetWindowRect(main_window, &owner_rect);
  ::SetWindowPos(hwnd(), nullptr, owner_rect.left, owner_rect.bottom,
                 owner_rect.right - owner_rect.left, toolkit::Scaled(kPanelHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CConfigDlg::Fold() {
  if (hwnd()) ::ShowWindow(hwnd(), SW_HIDE);
}

bool CConfigDlg::IsUnfolded() const { return hwnd() && ::IsWindowVisible(hwnd()); }

bool CConfigDlg::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  // The manager sees each message first, and one it reports as handled never reaches the cases
  // below.
  if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
  switch (msg) {
    case WM_CREATE:
      OnCreate();
      result = 0;
      return true;
    case WM_DESTROY:
      filter_.Unregister();
      return false;
    case WM_SIZE:
      LayoutPanel();
      return false;
    case WM_CLOSE:
      // Closing only hides the panel, so the controls and the picked folder are kept for the next
      // Unfold.
      Fold();
      result = 0;
      return true;
    case WM_COMMAND:
      if (LOWORD(wparam) == kFolderButtonId && HIWORD(wparam) == 0) {
        BrowseFolder();
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLOREDIT:
      result = reinterpret_cast<LRESULT>(toolkit::Skin().Brush(toolkit::kSkinBrushWhite));
      return true;
    default:
      return false;
  }
}

bool CConfigDlg::PreTranslateMessage(MSG& msg) {
  tooltip_.RelayEvent(msg);
  if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_CHAR) {
    // Keys typed while the panel is in front belong to the panel, not to the control
    // under the focus of the thread.
    if (msg.hwnd != hwnd() && ::GetForegroundWindow() == hwnd()) msg.hwnd = hwnd();
    // Returning here keeps keys away from IsDialogMessageW, so Tab, Enter and Escape are not taken
    // for dialog navigation.
    return false;
  }
  return ::IsDialogMessageW(hwnd(), &msg) != FALSE;
}

void CConfigDlg::EraseBackground(HDC dc, const RECT* rect) {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  if (toolkit::CSomBitmap* image = toolkit::Skin().Bitmap(toolkit::SkinBitmap::kOptionsBackground)) {
    image->DrawStretched(dc, 0, 0, client.right, client.bottom, 0);
    return;
  }
  CSomWndManager::EraseBackground(dc, rect);
}

void CConfigDlg::OnCreate() {
  filter_.Register(this);
  folder_ = InitialFolder(services_);
  const data::CLangConfig& config = data::LangConfig();

  label_.set_font(toolkit::Skin().Font(0));
  label_.Create(this, 0, 0, 0, 0, 0, 0, 0, toolkit::kSomWndVisible | toolkit::kSomWndAutoSize);
  label_.SetColor(kTextColour);
  label_.SetText(config.Text(L"inst_text"));

  disk_text_.set_font(toolkit::Skin().Font(0));
  disk_text_.Create(this, 0, 0, 0, 0, 0, 0, 0, toolkit::kSomWndVisible | toolkit::kSomWndAutoSize);
  disk_text_.SetColor(kTextColour);

  folder_button_.SetBackground(toolkit::Skin().Bitmap(toolkit::SkinBitmap::kFolderField));
  folder_button_.SetTextColor(kFolderColour);
  folder_button_.Create(this, 0, 0, 0, 0, toolkit::Scaled(kFolderButtonWidth),
                        toolkit::Scaled(kFolderButtonHeight), kFolderButtonId,
                        toolkit::kSomWndVisible);
  folder_button_.set_accessible_label(&label_);
  ShowFolder(folder_);

  if (tooltip_.Create(hwnd())) {
    SetToolTipWindow(&tooltip_);
    tooltip_.Activate(true);
  }
  CheckDisk(false);
  LayoutPanel();
}

void CConfigDlg::LayoutPanel() {
  if (!hwnd()) return;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int width = client.right - client.left;
  const int margin = toolkit::Scaled(kMargin);
  const int top = client.top + toolkit::Scaled(kLabelTop);
  SetControlPos(&label_, client.left + margin, top);
  SetControlPos(&disk_text_, width - disk_text_.width() - margin, top);
  SetControlPos(&folder_button_, width - folder_button_.width() - margin,
                disk_text_.rect().bottom + toolkit::Scaled(kFolderGap));
}

// Writes the space line for the drive named by the first character of the path. False, with the
// line left as it was, when the folder is empty, a query is not set or a figure cannot be had.
bool CConfigDlg::ShowSpaceOf(const std::wstring& folder, ULONGLONG* free_bytes) {
  if (folder.empty() || !services_.drive.free_bytes || !services_.total_bytes) return false;
  const std::optional<ULONGLONG> free_space = services_.drive.free_bytes(folder[0]);
  const std::optional<ULONGLONG> total_space = services_.total_bytes(folder[0]);
  if (!free_space || !total_space) return false;
  const data::CLangConfig& config = data::LangConfig();
  disk_text_.SetText(L"");
  disk_text_.set_font(toolkit::Skin().Font(0));
  disk_text_.SetText(SpaceLine(config.Text(L"disk_text"), config.Text(L"disk_text2"),
                               *free_space, *total_space));
  disk_text_.SetColor(kTextColour);
  if (free_bytes) *free_bytes = *free_space;
  return true;
}

int CConfigDlg::CheckDisk(bool show_messages) {
  disk_state_ = kDiskFine;
  const wchar_t letter = folder_.empty() ? L'\0' : folder_[0];
  if (engine::ClassifyDrive(letter, services_.drive) != engine::kDriveLocalFixed)
    disk_state_ = kDiskNotUsable;
  // ShowSpaceOf also refreshes the line, so it runs before the room test. When it cannot get the
  // figures, the test is skipped and the disk counts as fine.
  if (disk_state_ == kDiskFine && ShowSpaceOf(folder_, nullptr) &&
      !engine::HasRoomForProduct(letter, services_.drive))
    disk_state_ = kDiskNotEnoughSpace;
  LayoutPanel();
  if (disk_state_ == kDiskFine) return disk_state_;
  if (!show_messages) {
    // A check nobody is told about never leaves the panel refusing to install.
    disk_state_ = kDiskFine;
    return disk_state_;
  }
  Tell(disk_state_ == kDiskNotUsable ? L"ERROR_NOUDISK" : L"ERROR_NODISKSPACE");
  return disk_state_;
}

// Takes the strings from LangConfig at the time of the call, so a new language has to be in place
// before it. CheckDisk rewrites the space line.
void CConfigDlg::RefreshTexts(bool show_messages) {
  const data::CLangConfig& config = data::LangConfig();
  label_.SetText(L"");
  label_.set_font(toolkit::Skin().Font(0));
  label_.SetText(config.Text(L"inst_text"));
  label_.SetColor(kTextColour);
  CheckDisk(show_messages);
  LayoutPanel();
}

void CConfigDlg::ApplyScale(int width) {
  if (!hwnd()) return;
  SetControlSize(&folder_button_, toolkit::Scaled(kFolderButtonWidth),
                 toolkit::Scaled(kFolderButtonHeight));
  folder_button_.SetBackground(toolkit::Skin().Bitmap(toolkit::SkinBitmap::kFolderField));
  ShowFolder(folder_);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, width, toolkit::Scaled(kPanelHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RefreshTexts(false);
}

void CConfigDlg::BrowseFolder() {
  if (!services_.pick_folder) return;
  ::EnableWindow(hwnd(), FALSE);
  const std::optional<std::wstring> picked =
      services_.pick_folder(MessageOwner(), data::LangConfig().Text(L"inst_text"));
  ::EnableWindow(hwnd(), TRUE);
  if (!picked || picked->empty()) return;

  // A refused folder leaves the panel as it was: folder, space line and state.
  const std::wstring refusal = engine::CheckChosenFolder(*picked, services_.drive);
  if (!refusal.empty()) {
    Tell(refusal);
    return;
  }
  folder_ = base::JoinPath(*picked, kProductSubfolder);
  ShowFolder(folder_);
  // A shortage of space is only reported here: folder_ keeps the new path and disk_state_ stays at
  // kDiskNotEnoughSpace.
  CheckDisk(true);
}

void CConfigDlg::ShowFolder(const std::wstring& folder) { folder_button_.SetCaption(folder); }

// A modal box disables only its owner, which MessageOwner makes the main window, so the panel
// itself is disabled around the call. BrowseFolder does the same around the picker.
void CConfigDlg::Tell(const std::wstring& key) {
  ::EnableWindow(hwnd(), FALSE);
  if (services_.show_message) services_.show_message(MessageOwner(), key);
  ::EnableWindow(hwnd(), TRUE);
}

HWND CConfigDlg::MessageOwner() const {
  HWND owner = hwnd() ? ::GetWindow(hwnd(), GW_OWNER) : nullptr;
  return owner ? owner : hwnd();
}

}  // namespace ui
