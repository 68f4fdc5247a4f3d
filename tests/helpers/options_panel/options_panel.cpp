// options_panel.exe EVENTS-FILE [PICKS-FILE]: the options panel under a stand-in of the main
// window, for the screen test (tests/e2e/test_options_panel.py). The stand-in has the two
// buttons that talk to the panel: Options (unfold, fold) and Install (the disk check with
// messages, then the write test of the folder the installation would use).
// PICKS-FILE gives the picker's answers, one folder a line, in turn; the line "system" (and
// every pick after the file's end) opens the system's folder picker instead.
// EVENTS-FILE gets one line each:
//   rect NAME LEFT TOP RIGHT BOTTOM   where a thing is on the screen (before "ready")
//   ready                             the windows are up and painted
//   unfolded 0|1                      after each Options click, with the panel's rect
//   picker-open | picker-closed       the system's picker runs
//   message KEY                       a message box is shown (it follows the line)
//   folder PATH / state N             after each pick and each Install click
//   install-ok PATH | install-refused N | install-unwritable PATH
// The stand-in ends with WM_CLOSE; the exit code is then 0.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "engine/write_test.h"
#include "ui/screens/config_dlg.h"
#include "ui/screens/message_captions.h"
#include "ui/toolkit/gdiplus_loader.h"
#include "ui/toolkit/modal_loop.h"
#include "ui/toolkit/skin.h"
#include "ui/toolkit/som_button4.h"
#include "ui/toolkit/window_base.h"
#include "ui/toolkit/window_class.h"

namespace {

using namespace toolkit;

constexpr wchar_t kClassName[] = L"BwOptionsPanelStandIn";
constexpr int kWidth = 552;
constexpr int kHeight = 434;
constexpr int kInstallId = 5000;
constexpr int kOptionsId = 5001;
constexpr UINT kAnnounce = WM_APP + 1;

std::wstring g_events;

void Log(const std::string& line) {
  if (g_events.empty()) return;
  if (FILE* file = _wfopen(g_events.c_str(), L"ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

void LogRect(const char* name, const RECT& rect) {
  Log(std::string("rect ") + name + " " + std::to_string(rect.left) + " " +
      std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
      std::to_string(rect.bottom));
}

RECT ScreenRect(HWND host, const RECT& client) {
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  ::MapWindowPoints(host, nullptr, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The picker's answers: the scripted ones first, then the system's picker.
class ScriptedPicks {
 public:
  explicit ScriptedPicks(const wchar_t* path) {
    if (!path) return;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      picks_.push_back(line);
    }
  }

  ui::ConfigDlgServices Wrap(ui::ConfigDlgServices services) {
    auto system_pick = services.pick_folder;
    services.pick_folder = [this, system_pick](HWND owner, const std::wstring& title) {
      if (next_ < picks_.size() && picks_[next_] != "system") {
        const std::string pick = picks_[next_++];
        return std::optional<std::wstring>(base::Utf8ToWide(pick));
      }
      if (next_ < picks_.size()) ++next_;
      Log("picker-open");
      std::optional<std::wstring> picked = system_pick(owner, title);
      Log("picker-closed");
      return picked;
    };
    auto system_message = services.show_message;
    services.show_message = [system_message](HWND owner, const std::wstring& key) {
      Log("message " + base::WideToUtf8(key));
      if (system_message) system_message(owner, key);
    };
    return services;
  }

 private:
  std::vector<std::string> picks_;
  size_t next_ = 0;
};

class StandIn : public WindowBase, public CSomWndManager {
 public:
  explicit StandIn(ScriptedPicks& picks)
      : panel_(picks.Wrap(ui::SystemConfigDlgServices())) {}
  ~StandIn() override {
    if (hwnd()) DestroyWindow();
  }

  bool Open() {
    if (!RegisterFrameClass(kClassName)) return false;
    RECT rect{120, 60, 120 + kWidth, 60 + kHeight};
    return Create(kClassName, nullptr, &rect, L"Options panel", WS_POPUP | WS_VISIBLE, 0) !=
           nullptr;
  }

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (ProcessMessage(hwnd(), msg, wparam, lparam, result)) return true;
    switch (msg) {
      case WM_CREATE:
        Build();
        ::PostMessageW(hwnd(), kAnnounce, 0, 0);
        result = 0;
        return true;
      case kAnnounce:
        Announce();
        return true;
      case WM_COMMAND:
        OnCommand(LOWORD(wparam));
        return true;
      case WM_DESTROY:
        panel_.DestroyWindow();
        ::PostQuitMessage(0);
        return false;
      default:
        return false;
    }
  }

  void EraseBackground(HDC dc, const RECT* rect) override {
    RECT client{};
    ::GetClientRect(hwnd(), &client);
    if (CSomBitmap* image = Skin().Bitmap(SkinBitmap::kMainBackground)) {
      image->DrawStretched(dc, 0, 0, client.right, client.bottom, 0);
      return;
    }
    CSomWndManager::EraseBackground(dc, rect);
  }

 private:
  void Build() {
    const data::CLangConfig& lang = data::LangConfig();
    install_.SetBackground(Skin().Bitmap(SkinBitmap::kInstallButton));
    install_.SetTextColor(0xFFFFFF);
    install_.set_bold(true);
    install_.Create(this, 0, 0, (kWidth - 206) / 2, 310, 206, 36, kInstallId, kSomWndVisible);
    install_.SetCaption(lang.Text(L"install"));
    options_.SetBackground(Skin().Bitmap(SkinBitmap::kMessageBoxButton));
    options_.SetTextColor(0xFFAE00);
    options_.Create(this, 0, 0, kWidth - 120 - 10, 426 - 30, 120, 30, kOptionsId, kSomWndVisible);
    options_.SetCaption(lang.Text(L"custom"));
    panel_.CreatePanel(hwnd());
  }

  void Announce() {
    ::UpdateWindow(hwnd());
    RECT window{};
    ::GetWindowRect(hwnd(), &window);
    LogRect("window", window);
    LogRect("install", ScreenRect(hwnd(), install_.rect()));
    LogRect("options", ScreenRect(hwnd(), options_.rect()));
    LogFolder();
    Log("ready");
  }

  void LogFolder() {
    Log("folder " + base::WideToUtf8(panel_.Folder()));
    Log("state " + std::to_string(panel_.DiskState()));
  }

  void OnCommand(int id) {
    if (id == kOptionsId) {
      if (panel_.IsUnfolded()) {
        panel_.Fold();
      } else {
        panel_.Unfold(hwnd());
        ::UpdateWindow(panel_.hwnd());
      }
      RECT rect{};
      ::GetWindowRect(panel_.hwnd(), &rect);
      LogRect("panel", rect);
      LogRect("folder-button", ScreenRect(panel_.hwnd(), panel_.folder_button().rect()));
      Log(std::string("unfolded ") + (panel_.IsUnfolded() ? "1" : "0"));
      return;
    }
    if (id == kInstallId) {
      const int state = panel_.CheckDisk(true);
      LogFolder();
      if (state != ui::kDiskFine) {
        Log("install-refused " + std::to_string(state));
      } else if (engine::WriteTest(panel_.Folder())) {
        Log("install-ok " + base::WideToUtf8(panel_.Folder()));
      } else {
        Log("install-unwritable " + base::WideToUtf8(panel_.Folder()));
      }
      return;
    }
  }

 public:
  // The panel tells its host nothing; the stand-in reports each pick from its own loop.
  ui::CConfigDlg& panel() { return panel_; }

 private:
  ui::CConfigDlg panel_;
  CSomButton4 install_;
  CSomButton4 options_;
};

// Reports the folder after each click of the panel's folder field.
class PickReporter : public toolkit::IMessageFilter {
 public:
  explicit PickReporter(StandIn& stand_in) : stand_in_(stand_in) {}
  bool PreTranslateMessage(MSG& msg) override {
    if (msg.message == WM_LBUTTONUP && msg.hwnd == stand_in_.panel().hwnd()) pending_ = true;
    return false;
  }
  void AfterDispatch() {
    if (!pending_) return;
    pending_ = false;
    Log("folder " + base::WideToUtf8(stand_in_.panel().Folder()));
    Log("state " + std::to_string(stand_in_.panel().DiskState()));
  }

 private:
  StandIn& stand_in_;
  bool pending_ = false;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  base::UniqueLocalMemory args(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  auto* argv = static_cast<PWSTR*>(args.get());
  if (argv && argc > 1) g_events = argv[1];
  ScriptedPicks picks(argv && argc > 2 ? argv[2] : nullptr);

  toolkit::ScopedGdiplus gdiplus;
  data::CLangConfig& lang = data::LangConfig();
  if (!lang.Initialise({}, {})) return 2;
  ui::SetMessageCaptionsFromLanguage(lang);

  StandIn stand_in(picks);
  if (!stand_in.Open()) return 1;
  PickReporter reporter(stand_in);
  MessageLoop& loop = MessageLoop::ForCurrentThread();
  loop.AddMessageFilter(&reporter);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!loop.PreTranslateMessage(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    reporter.AfterDispatch();
  }
  loop.RemoveMessageFilter(&reporter);
  return static_cast<int>(msg.wParam);
}
