/*
 * Holds the message box texts in one map, filled by position from nine strings and read back by
 * slot. Both setters write all nine slots, so a caption from an earlier language cannot survive a
 * change.
 */
#include "ui/screens/message_captions.h"

#include <windows.h>

#include <map>

#include "data/lang_config.h"

namespace ui {
namespace {

constexpr int kSlots[] = {kCaptionTitle, IDOK,     IDCANCEL, IDABORT,   IDRETRY,
                          IDIGNORE,      IDYES,    IDNO,     IDCONTINUE};

// Allocated once and not deleted, so no static destructor can take the table away from code that
// reads it during exit.
std::map<int, std::wstring>& Captions() {
  static auto* captions = new std::map<int, std::wstring>();
  return *captions;
}

}  // namespace

void SetMessageCaptions(const std::wstring& title, const std::wstring& ok,
                        const std::wstring& cancel, const std::wstring& abort,
                        const std::wstring& retry, const std::wstring& ignore,
                        const std::wstring& yes, const std::wstring& no,
                        const std::wstring& cont) {
  // Must keep the order of kSlots, since the loop pairs the two by index: texts[6], `yes`, lands
  // in slot IDYES.
  const std::wstring* texts[] = {&title, &ok, &cancel, &abort, &retry, &ignore, &yes, &no, &cont};
  std::map<int, std::wstring>& captions = Captions();
  for (size_t i = 0; i < sizeof(kSlots) / sizeof(kSlots[0]); ++i) captions[kSlots[i]] = *texts[i];
}

void SetMessageCaptionsFromLanguage(const data::CLangConfig& lang) {
  SetMessageCaptions(lang.Text(L"title"), lang.Text(L"IDOK"), lang.Text(L"IDCANCEL"), L"", L"",
                     L"", L"", L"", L"");
}

std::wstring MessageCaption(int slot) {
  const std::map<int, std::wstring>& captions = Captions();
  auto found = captions.find(slot);
  return found == captions.end() ? std::wstring() : found->second;
}

}  // namespace ui
