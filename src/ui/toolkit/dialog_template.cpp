/*
 * Builds an in-memory dialog template without controls: the fixed header, then menu, class, title
 * and optional font, in the order Windows reads them.
 */
#include "ui/toolkit/dialog_template.h"

#include <cstring>

namespace toolkit {
namespace {

void AppendString(std::vector<WORD>& out, const std::wstring& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

}  // namespace

DialogTemplate::DialogTemplate(const DialogTemplateDesc& desc) {
  static_assert(sizeof(DLGTEMPLATE) == 18, "the classic header is packed");
  DLGTEMPLATE header{};
  // The flag and the font fields written below must go together, because Windows reads a size and
  // face name only when DS_SETFONT is set.
  header.style = desc.style | (desc.font_face.empty() ? 0 : DS_SETFONT);
  header.dwExtendedStyle = desc.ex_style;
  header.cdit = 0;
  header.x = desc.x;
  header.y = desc.y;
  header.cx = desc.cx;
  header.cy = desc.cy;

  // The header is 18 bytes; the variable part follows in 16-bit units.
  std::vector<WORD> block(sizeof(header) / sizeof(WORD));
  std::memcpy(block.data(), &header, sizeof(header));
  block.push_back(0);  // no menu
  block.push_back(0);  // the system's dialog class
  AppendString(block, desc.title);
  if (!desc.font_face.empty()) {
    block.push_back(desc.font_points);
    AppendString(block, desc.font_face);
  }

  // Two 16-bit units fill one element and an odd count rounds up: 15 units take 8 elements, the
  // last half staying zero.
  words_.assign((block.size() + 1) / 2, 0);
  std::memcpy(words_.data(), block.data(), block.size() * sizeof(WORD));
}

}  // namespace toolkit
