#include "ui/screens/restart_prompt.h"

#include "data/lang_config.h"
#include "ui/screens/message_captions.h"
#include "ui/screens/show_message.h"

namespace ui {

RestartAnswer RestartAnswerFromResult(int result) {
  return result == IDCANCEL ? RestartAnswer::kNow : RestartAnswer::kLater;
}

RestartAnswer AskForRestart(HWND owner, const data::CLangConfig& lang) {
  // The box's OK slot is "Restart later" (middle button), its Cancel slot "Restart now".
  SetMessageCaptions(lang.Text(L"title"), lang.Text(L"ID_RESTART_LATER"),
                     lang.Text(L"ID_RESTART_NOW"), L"", L"", L"", L"", L"", L"");
  // "Restart later" is the safe answer: the one every way of dismissing the box gives.
  return RestartAnswerFromResult(ShowMessage(owner, lang.Number(L"poplogo"),
                                             lang.Text(L"NEED_REBOOT"), MB_OKCANCEL, IDOK));
}

}  // namespace ui
