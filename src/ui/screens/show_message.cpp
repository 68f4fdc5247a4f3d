#include "ui/screens/show_message.h"

#include "base/run_log.h"
#include "data/lang_config.h"
#include "ui/screens/msg_box_dialog.h"

namespace ui {

int ShowMessage(HWND owner, int image_id, const std::wstring& text, UINT kind,
                int safe_answer) {
  CMsgBoxDialog box(image_id, text, kind);
  box.set_safe_answer(safe_answer);
  return static_cast<int>(box.DoModal(owner));
}

int ShowMessageKey(HWND owner, const std::wstring& key, UINT kind) {
  const data::CLangConfig& lang = data::LangConfig();
  // The log says what the user was told, by the text's key.
  base::Log(L"message " + key);
  return ShowMessage(owner, lang.Number(L"poplogo"), lang.Text(key), kind);
}

}  // namespace ui
