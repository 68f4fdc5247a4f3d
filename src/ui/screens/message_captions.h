// The button captions of the message box: a process-wide table from button id to caption,
// with the box's title in slot 0. It lives for the process and changes only through
// SetMessageCaptions; it belongs to the thread that shows messages.
#pragma once

#include <string>

namespace data {
class CLangConfig;
}

namespace ui {

// Slot 0 is the title; the others are the ids IDOK ... IDNO and IDCONTINUE.
constexpr int kCaptionTitle = 0;

// Fills the slots 0 (title), IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO and
// IDCONTINUE, in that order.
void SetMessageCaptions(const std::wstring& title, const std::wstring& ok,
                        const std::wstring& cancel, const std::wstring& abort,
                        const std::wstring& retry, const std::wstring& ignore,
                        const std::wstring& yes, const std::wstring& no,
                        const std::wstring& cont);

// The language's `title`, `IDOK` and `IDCANCEL`, the other slots empty: what the table holds
// after start-up and after every change of language.
void SetMessageCaptionsFromLanguage(const data::CLangConfig& lang);

// The caption of `slot`; empty for a slot that was never filled or is not one of the nine.
std::wstring MessageCaption(int slot);

}  // namespace ui
