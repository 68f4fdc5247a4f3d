// Dialog templates built in memory: the toolkit's dialogs have no controls of their own
// (their controls are windowless), so a template is only the frame's style, size and font.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace toolkit {

struct DialogTemplateDesc {
  DWORD style = WS_POPUP;
  DWORD ex_style = 0;
  // Position and size in dialog units.
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  std::wstring title;
  // Empty: no font (DS_SETFONT is not set).
  std::wstring font_face;
  WORD font_points = 8;
};

// A classic (not extended) template without controls; DS_SETFONT is added to the style
// when the description names a font.
class DialogTemplate {
 public:
  explicit DialogTemplate(const DialogTemplateDesc& desc);

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }
  size_t size_in_bytes() const { return words_.size() * sizeof(DWORD); }

 private:
  // DWORDs keep the block DWORD-aligned, as the dialog manager requires.
  std::vector<DWORD> words_;
};

}  // namespace toolkit
