// The question after an installation that needs Windows to restart: "Restart later" or
// "Restart now", in the message box. The finishing step acts on the answer.
#pragma once

#include <windows.h>

namespace data {
class CLangConfig;
}

namespace ui {

enum class RestartAnswer {
  kLater,  // Windows is not restarted; the installed product is started
  kNow,    // Windows restarts when the installer exits; nothing is started
};

// Which answer a box result stands for: IDCANCEL ("Restart now") is now; everything else is
// later: "Restart later", Enter on it (where the keyboard starts), Esc, Alt+F4 and the close
// button, for dismissing a box never restarts anything. A box that could not be shown (-1)
// asked nobody, and Windows is not restarted without an answer.
RestartAnswer RestartAnswerFromResult(int result);

// Puts the restart captions into the caption table (they stay: the installer ends right
// after) and asks over `owner` with the language's `poplogo` and `NEED_REBOOT`.
RestartAnswer AskForRestart(HWND owner, const data::CLangConfig& lang);

}  // namespace ui
