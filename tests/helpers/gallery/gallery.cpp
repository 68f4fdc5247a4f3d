// gallery.exe EVENTS-FILE: every skinned control of the toolkit in one window with its drop
// shadow, and a framed dialog with a shadow of its own, drawn with the installer's skin.
// The screen test drives it with the mouse; the gallery writes what it shows and what it
// receives to EVENTS-FILE, one line each:
//   rect NAME LEFT TOP RIGHT BOTTOM   where a thing is on the screen (after "ready")
//   ready | dialog-ready               the window (the dialog) is up and painted
//   command ID                         a control of the window reported a click
//   check 0|1                          the check box's state after its click
//   dialog-moved LEFT TOP              the dialog's new position
//   dialog-end CODE                    the dialog ended with CODE
// The window ends with its close button; the exit code is then 0.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/scoped_handle.h"
#include "ui/toolkit/lf_dialog.h"
#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_button3.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/som_check.h"
#include "ui/toolkit/som_image_wnd.h"
#include "ui/toolkit/som_progress.h"
#include "ui/toolkit/som_text.h"
#include "ui/toolkit/window_base.h"
#include "ui/toolkit/window_centring.h"
#include "ui/toolkit/window_class.h"

namespace {

using namespace toolkit;

constexpr wchar_t kClassName[] = L"BwToolkitGallery";
// The window has no caption or border, so these are both its outer size and its client size, and
// control positions can be computed straight from them.
constexpr int kWidth = 552;
constexpr int kHeight = 434;
constexpr int kLeft = 120;
constexpr int kTop = 100;

// Ids arrive in OnCommand through WM_COMMAND. Only the close, check and dialog ids do more there
// than get logged.
enum ControlId : int {
  kCloseId = 8,
  kInstallId = 5000,
  kCheckId = 5002,
  kLinkId = 5006,
  kDialogId = 5100,
};

// Progress bar images (track, fill) of the skin.
constexpr UINT kProgressTrack = 508;
constexpr UINT kProgressFill = 507;

// The file is opened and closed again for each line, so a reader sees a line as soon as it is
// written. With an empty path every write is dropped. Binary mode keeps the line end a bare "\n".
class EventLog {
 public:
  void Open(const wchar_t* path) { path_ = path ? path : L""; }
  void Write(const std::string& line) const {
    if (path_.empty()) return;
    if (FILE* file = _wfopen(path_.c_str(), L"ab")) {
      std::fputs((line + "\n").c_str(), file);
      std::fclose(file);
    }
  }
  // Takes client coordinates and logs screen ones. With the window at its opening position
  // 120,100, a control at client 40,256 is logged with left 160 and top 356.
  void WriteRect(const char* name, HWND window, const RECT& client_rect) const {
    POINT corners[2] = {{client_rect.left, client_rect.top},
                        {client_rect.right, client_rect.bottom}};
    ::MapWindowPoints(window, nullptr, corners, 2);
    char line[160];
    std::snprintf(line, sizeof(line), "rect %s %ld %ld %ld %ld", name, corners[0].x,
                  corners[0].y, corners[1].x, corners[1].y);
    Write(line);
  }

 private:
  std::wstring path_;
};

EventLog g_log;

void WriteWindowRect(const char* name, HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  g_log.WriteRect(name, window, client);
}

// The framed dialog with a button that ends it with IDOK, a line of text and its shadow.
class GalleryDialog : public CLFDialog {
 protected:
  // The base class handles each message before the additions here, and its return value and result
  // are passed on unchanged. Only kAnnounce bypasses it.
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (msg == kAnnounce) {
      Announce();
      return true;
    }
    bool handled = CLFDialog::HandleMessage(msg, wparam, lparam, result);
    switch (msg) {
      case WM_INITDIALOG:
        Build();
        break;
      case WM_WINDOWPOSCHANGED:
        shadow_.PlaceAround(hwnd());
        // Build resizes and centres the dialog, which also lands here; ready_ keeps those changes
        // out of the log. Afterwards a change of size or z-order writes the line too, not just a
        // move.
        if (ready_) {
          RECT rect{};
          ::GetWindowRect(hwnd(), &rect);
          g_log.Write("dialog-moved " + std::to_string(rect.left) + " " +
                      std::to_string(rect.top));
        }
        break;
      case WM_DESTROY:
        shadow_.DestroyWindow();
        break;
      default:
        break;
    }
    return handled;
  }

 private:
  // Posted once the dialog is built: by then it is on the screen.
  static constexpr UINT kAnnounce = WM_APP + 1;

  void Build() {
    // 300 by 200 is the client size the button position is computed from. AdjustWindowRectEx grows
    // the rectangle outwards, so left and top may turn negative and the window size has to be
    // taken as differences.
    RECT rect{0, 0, 300, 200};
    ::AdjustWindowRectEx(&rect, ::GetWindowLongW(hwnd(), GWL_STYLE), FALSE,
                         ::GetWindowLongW(hwnd(), GWL_EXSTYLE));
    ::SetWindowPos(hwnd(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Centring depends on the final size, so it comes after the resize.
    CenterWindow(hwnd());

    text_.Create(this, 0, 0, 30, 60, 0, 0, 0, kSomWndVisible | kSomWndAutoSize);
    text_.SetText(L"{&#font=5}{&#color=0x323232}A framed dialog");
    ok_.SetBackground(Skin().Bitmap(SkinBitmap::kMessageBoxButton));
    ok_.SetTextColor(0xE9A000);
    // The button sits 20 pixels from the right and bottom client edges: x = 300 - 138 - 20 = 142,
    // y = 200 - 30 - 20 = 150.
    ok_.Create(this, 0, 0, 300 - 138 - 20, 200 - 30 - 20, 138, 30, IDOK, kSomWndVisible);
    ok_.SetCaption(L"OK");

    shadow_.Create(hwnd());
    shadow_.PlaceAround(hwnd());
    ::PostMessageW(hwnd(), kAnnounce, 0, 0);
  }

  // The order matters: paint first, then the rectangles, then "dialog-ready" last, so whoever
  // waits for that line finds the rectangles already in the file.
  void Announce() {
    ::UpdateWindow(hwnd());
    WriteWindowRect("dialog", hwnd());
    g_log.WriteRect("dialog-close", hwnd(), close_button().rect());
    g_log.WriteRect("dialog-ok", hwnd(), ok_.rect());
    ready_ = true;
    g_log.Write("dialog-ready");
  }

  CSomTextWnd text_;
  CSomButton4 ok_;
  CShadow shadow_;
  bool ready_ = false;
};

// The window is also the manager its controls are created with: they are members without a window
// handle of their own in this code, and their rectangles are relative to this window's client
// area.
class GalleryWindow : public WindowBase, public CSomWndManager {
 public:
  // Destroying the window here, while the object is still a GalleryWindow, lets WM_DESTROY reach
  // the HandleMessage below. In the base destructor the override would no longer be called.
  ~GalleryWindow() override { DestroyWindow(); }

  // Creation sends WM_CREATE before it returns, so Build has already run when this reports
  // success.
  bool Open() {
    if (!RegisterFrameClass(kClassName)) return false;
    RECT rect{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    // The main window's styles: a borderless popup on the task bar.
    return Create(kClassName, nullptr, &rect, L"Toolkit gallery", 0x96080000, 0x00050100) !=
           nullptr;
  }

  void EraseBackground(HDC dc, const RECT* /*rect*/) override {
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    Skin().Bitmap(SkinBitmap::kMainBackground)->DrawStretched(dc, 0, 0, client.right,
                                                              client.bottom, 0);
  }

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    // The controls get each message first; the switch sees only what they did not take.
    if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
    switch (msg) {
      case WM_CREATE:
        Build();
        filter_.set_window(hwnd());
        filter_registration_.Register(&filter_);
        ::PostMessageW(hwnd(), kAnnounce, 0, 0);
        // Zero lets the creation continue; -1 would make it fail.
        result = 0;
        return true;
      case kAnnounce:
        Announce();
        return true;
      // A press no control took starts the system's move loop, so the borderless window can be
      // dragged by its background.
      case WM_LBUTTONDOWN:
        ::SendMessageW(hwnd(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return true;
      case WM_WINDOWPOSCHANGED:
        shadow_.PlaceAround(hwnd());
        return false;
      case WM_COMMAND:
        OnCommand(LOWORD(wparam));
        return true;
      case WM_DESTROY:
        // The filter is withdrawn while the window is being destroyed, then the quit message ends
        // the loop in wWinMain with exit code 0.
        filter_registration_.Unregister();
        shadow_.DestroyWindow();
        ::PostQuitMessage(0);
        return false;
      default:
        return false;
    }
  }

 private:
  // Posted from WM_CREATE, so it is handled only once the message loop runs. The dialog uses the
  // same number without a clash, as each message goes to one window.
  static constexpr UINT kAnnounce = WM_APP + 1;

  void Build() {
    close_.Create(this, 0, 0, 0, 0, 0, 0, kCloseId, kSomWndVisible | kSomWndAutoSize);
    close_.SetImage(Skin().Bitmap(SkinBitmap::kCloseButton));
    // The button is created without a size and takes it from its image, so its width is known only
    // after SetImage. A width of 30 would give x = 552 - 30 - 5 = 517.
    SetControlPos(&close_, kWidth - close_.width() - 5, 1);

    logo_.SetBitmap(Skin().Bitmap(SkinBitmap::kDefaultLogo));
    logo_.Create(this, 0, 0, kWidth / 2 - 117, 40, 0, 0, 0, kSomWndVisible | kSomWndAutoSize);

    install_.SetBackground(Skin().Bitmap(SkinBitmap::kInstallButton));
    install_.SetTextColor(0xFFFFFF);
    install_.set_bold(true);
    // Centred: (552 - 206) / 2 = 173 pixels are left free on either side.
    install_.Create(this, 0, 0, (kWidth - 206) / 2, 200, 206, 36, kInstallId, kSomWndVisible);
    install_.SetCaption(L"Install");

    check_.Create(this, 0, 0, 40, 256, 0, 0, kCheckId, kSomWndVisible | kSomWndAutoSize);
    check_.SetCaption(L"I accept the licence");
    check_.SetChecked(true);

    link_.Create(this, 0, 0, 40, 282, 0, 0, 0, kSomWndVisible | kSomWndAutoSize);
    // The 5006 in the markup is kLinkId written out; the two have to be changed together.
    link_.SetText(L"{&#a=button:5006}{&#acolor=0xffae00}License Agreement{&#/acolor}{&#/a}");

    progress_.Create(this, 0, ::GetModuleHandleW(nullptr), kProgressTrack, kProgressFill);
    progress_.SetPos(0, 320);
    progress_.SetProgress(50);

    dialog_button_.SetBackground(Skin().Bitmap(SkinBitmap::kMessageBoxButton));
    dialog_button_.SetTextColor(0xE9A000);
    dialog_button_.Create(this, 0, 0, kWidth - 138 - 20, kHeight - 30 - 20, 138, 30, kDialogId,
                          kSomWndVisible);
    dialog_button_.SetCaption(L"Dialog");

    shadow_.Create(hwnd());
  }

  void Announce() {
    shadow_.PlaceAround(hwnd());
    ::UpdateWindow(hwnd());
    WriteWindowRect("window", hwnd());
    g_log.WriteRect("close", hwnd(), close_.rect());
    g_log.WriteRect("install", hwnd(), install_.rect());
    g_log.WriteRect("check", hwnd(), check_.rect());
    g_log.WriteRect("link", hwnd(), link_.rect());
    g_log.WriteRect("progress-track", hwnd(), progress_.track().rect());
    g_log.WriteRect("progress-fill", hwnd(), progress_.fill().rect());
    g_log.WriteRect("dialog-button", hwnd(), dialog_button_.rect());
    g_log.Write("ready");
  }

  // The click is logged before it is acted on, so "command 5100" comes before the lines the dialog
  // writes.
  void OnCommand(int id) {
    g_log.Write("command " + std::to_string(id));
    switch (id) {
      case kCloseId:
        DestroyWindow();
        break;
      case kCheckId:
        // The box starts checked, so the first click gives "check 0".
        g_log.Write(std::string("check ") + (check_.checked() ? "1" : "0"));
        break;
      case kDialogId: {
        GalleryDialog dialog;
        // Blocks until the dialog ends, so "dialog-end" follows all its other lines.
        INT_PTR code = dialog.DoModal(hwnd());
        g_log.Write("dialog-end " + std::to_string(code));
        break;
      }
      default:
        break;
    }
  }

  CSomButton3 close_;
  CSomImageWnd logo_{nullptr};
  CSomButton4 install_;
  CLFCheckBox check_;
  CSomTextWnd link_;
  C2LayerProgressBar progress_;
  CSomButton4 dialog_button_;
  CShadow shadow_;
  DialogMessageFilter filter_;
  // Declared after the filter it refers to, so it is destroyed before it.
  ScopedMessageFilter filter_registration_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  // The argument strings live in this one block, freed when wWinMain returns; the log keeps its
  // own copy of the path.
  base::UniqueLocalMemory args(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  auto* argv = static_cast<PWSTR*>(args.get());
  // Done before the window exists, since the window logs through g_log. Without an argument the
  // gallery runs but records nothing.
  if (argv && argc > 1) g_log.Open(argv[1]);

  GalleryWindow window;
  if (!window.Open()) return 1;
  return MessageLoop::ForCurrentThread().Run();
}
