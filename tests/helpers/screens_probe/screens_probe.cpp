// screens_probe.exe: the installer's message box and restart prompt on a real screen, and a
// look at the silent run's notice window from outside, for the screen tests.
//
//   screens_probe box <events> <language> <text key>   a message box (OK only)
//   screens_probe restart <events> <language>          the restart prompt
//   screens_probe query-end-session <logoff 0|1> <seconds>
//
// The boxes write "rect <name> left top right bottom" lines (screen coordinates) for the box
// and its visible buttons, then "ready", to <events>; on their end "answer <id>" (restart:
// "answer later" or "answer now"). query-end-session waits up to <seconds> for the notice
// window, asks it as Windows does before a shutdown (or a log-off) and prints "allowed" or
// "refused"; "no window" when it never came.
#include <windows.h>

#include <cstdio>
#include <string>

#include "data/lang_config.h"
#include "ui/screens/message_captions.h"
#include "ui/screens/msg_box_dialog.h"
#include "ui/screens/restart_prompt.h"
#include "ui/screens/show_message.h"
#include "ui/screens/silent_notice.h"
#include "ui/toolkit/gdiplus_loader.h"
#include "ui/toolkit/skin.h"

namespace {

std::wstring g_events;

void WriteEvent(const std::string& line) {
  FILE* file = _wfopen(g_events.c_str(), L"ab");
  if (!file) return;
  std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
}

void WriteRect(const char* name, RECT r) {
  char line[128];
  std::snprintf(line, sizeof(line), "rect %s %ld %ld %ld %ld", name, r.left, r.top, r.right,
                r.bottom);
  WriteEvent(line);
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  auto* box = dynamic_cast<ui::CMsgBoxDialog*>(toolkit::DialogBase::FromHandle(window));
  if (!box || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<ui::CMsgBoxDialog**>(found) = box;
  return FALSE;
}

// Once the box is up and painted: where it and its buttons are.
void CALLBACK ReportBox(HWND, UINT, UINT_PTR timer, DWORD) {
  ui::CMsgBoxDialog* box = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  ::KillTimer(nullptr, timer);
  ::UpdateWindow(box->hwnd());
  RECT window{};
  ::GetWindowRect(box->hwnd(), &window);
  WriteRect("box", window);
  const char* names[] = {"left", "middle", "right"};
  for (size_t i = 0; i < 3; ++i) {
    const toolkit::CSomButton4& button = box->buttons()[i];
    if (!button.IsVisible()) continue;
    RECT r = button.rect();
    ::MapWindowPoints(box->hwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    WriteRect(names[i], r);
  }
  WriteEvent("ready");
}

bool PrepareLanguage(const std::wstring& code) {
  data::CLangConfig& lang = data::LangConfig();
  if (!lang.table.Load(L"FILE", 502) || !lang.SetLanguage(code)) return false;
  toolkit::Skin().SetFontFace(lang.UiFontFace());
  ui::SetMessageCaptionsFromLanguage(lang);
  return true;
}

int QueryEndSession(bool logoff, int seconds) {
  HWND notice = nullptr;
  for (int waited = 0; !notice && waited <= seconds * 10; ++waited) {
    notice = ::FindWindowW(ui::CSilentMsgHanlder::kWindowClass, nullptr);
    if (!notice) ::Sleep(100);
  }
  if (!notice) {
    std::printf("no window\n");
    return 2;
  }
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutW(notice, WM_QUERYENDSESSION, 0, logoff ? ENDSESSION_LOGOFF : 0,
                             SMTO_ABORTIFHUNG, 10000, &answer)) {
    std::printf("no answer\n");
    return 3;
  }
  std::printf(answer ? "allowed\n" : "refused\n");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 64;
  const std::wstring verb = argv[1];
  if (verb == L"query-end-session" && argc == 4)
    return QueryEndSession(_wtoi(argv[2]) != 0, _wtoi(argv[3]));
  if (argc < 4) return 64;
  g_events = argv[2];
  toolkit::ScopedGdiplus gdiplus;
  if (!PrepareLanguage(argv[3])) return 65;
  ::SetTimer(nullptr, 0, 50, &ReportBox);
  data::CLangConfig& lang = data::LangConfig();
  if (verb == L"box" && argc == 5) {
    const int answer = ui::ShowMessageKey(nullptr, argv[4]);
    WriteEvent("answer " + std::to_string(answer));
    return 0;
  }
  if (verb == L"restart" && argc == 4) {
    const ui::RestartAnswer answer = ui::AskForRestart(nullptr, lang);
    WriteEvent(answer == ui::RestartAnswer::kLater ? "answer later" : "answer now");
    return 0;
  }
  return 64;
}
