// The one way the installer shows a message: the skinned modal box (msg_box_dialog.h).
// Button captions come from the process-wide caption table (message_captions.h).
#pragma once

#include <windows.h>

#include <string>

namespace ui {

// Shows `text` (lines cut at the two characters backslash and 'n') in a modal box over
// `owner` (null: no owner, centred on its monitor). `image_id` is the PNG of the header
// logo (0: the default logo); callers pass the current language's `poplogo` number.
// `kind` is the button set: the MB_ value of the system's message box, low four bits
// (MB_OK, MB_OKCANCEL, ..., MB_CANCELTRYCONTINUE). Answers the id the box ended with
// (IDOK ... IDCONTINUE; closing the box answers IDOK for MB_OK and IDCANCEL otherwise),
// or -1 when the box could not be created. Runs a nested modal loop on the calling thread.
// `safe_answer` (not 0): what Esc, Alt+F4 and the close button answer, and the button the
// keyboard starts on (see CMsgBoxDialog::set_safe_answer).
int ShowMessage(HWND owner, int image_id, const std::wstring& text, UINT kind = MB_OK,
                int safe_answer = 0);

// ShowMessage with the current language's `poplogo` and the text of table key `key`.
int ShowMessageKey(HWND owner, const std::wstring& key, UINT kind = MB_OK);

}  // namespace ui
