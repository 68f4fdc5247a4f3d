#include "ui/screens/msg_box_layout.h"

#include <algorithm>

#include "ui/toolkit/dpi_scale.h"

namespace ui {
namespace {

using toolkit::Scaled;

// The escaped backslash makes this two characters, a backslash and an n; a real newline does not
// split the text.
constexpr wchar_t kLineBreak[] = L"\\n";
constexpr size_t kLineBreakLength = 2;
constexpr int kMinTextHeight = 50;
constexpr int kTextWidthMargin = 140;
constexpr int kTextHeightMargin = 80;
constexpr int kMinClientWidth = 520;
constexpr int kMinClientHeight = 200;
constexpr int kButtonMargin = 20;
constexpr int kButtonGap = 10;

constexpr MsgBoxButtonDesc Hidden() { return MsgBoxButtonDesc{IDOK, IDOK, false}; }
constexpr MsgBoxButtonDesc Shown(int id, int slot) { return MsgBoxButtonDesc{id, slot, true}; }

}  // namespace

std::vector<std::wstring> SplitMessageLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t at = text.find(kLineBreak); at != std::wstring::npos;
       at = text.find(kLineBreak, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + kLineBreakLength;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// The mask drops icon flags, so MB_YESNO | MB_ICONWARNING still picks the Yes/No set. Smaller sets
// hide places from the left, which keeps the shown buttons at the right.
std::array<MsgBoxButtonDesc, 3> MsgBoxButtons(UINT kind) {
  switch (kind & 0xF) {
    case MB_OKCANCEL:
      return {Hidden(), Shown(IDOK, IDOK), Shown(IDCANCEL, IDCANCEL)};
    case MB_ABORTRETRYIGNORE:
      return {Shown(IDABORT, IDABORT), Shown(IDRETRY, IDRETRY), Shown(IDIGNORE, IDIGNORE)};
    case MB_YESNOCANCEL:
      return {Shown(IDYES, IDYES), Shown(IDNO, IDNO), Shown(IDCANCEL, IDCANCEL)};
    case MB_YESNO:
      return {Hidden(), Shown(IDYES, IDYES), Shown(IDNO, IDNO)};
    case MB_RETRYCANCEL:
      return {Hidden(), Shown(IDRETRY, IDRETRY), Shown(IDCANCEL, IDCANCEL)};
    case MB_CANCELTRYCONTINUE:
      // "Try again" borrows the Retry caption.
      return {Shown(IDCANCEL, IDCANCEL), Shown(IDTRYAGAIN, IDRETRY),
              Shown(IDCONTINUE, IDCONTINUE)};
    default:
      return {Hidden(), Hidden(), Shown(IDOK, IDOK)};
  }
}

int MsgBoxDefaultResult(UINT kind) { return (kind & 7) != 0 ? IDCANCEL : IDOK; }

SIZE MsgBoxClientSize(const std::vector<SIZE>& lines) {
  int height = 0;
  int widest = 0;
  for (const SIZE& line : lines) {
    height += line.cy + Scaled(kMsgBoxLineGap);
    widest = std::max(widest, static_cast<int>(line.cx));
  }
  height = std::max(height, Scaled(kMinTextHeight));
  return SIZE{std::max(widest + Scaled(kTextWidthMargin), Scaled(kMinClientWidth)),
              std::max(height + Scaled(kTextHeightMargin), Scaled(kMinClientHeight))};
}

std::vector<int> MsgBoxLineTops(const std::vector<int>& heights) {
  std::vector<int> tops;
  int y = Scaled(kMsgBoxTextTop);
  // A single line sits in the middle of the icon's height.
  if (heights.size() == 1) y += (Scaled(kMsgBoxIconSize) - heights[0]) / 2;
  for (int height : heights) {
    tops.push_back(y);
    y += height + Scaled(kMsgBoxLineGap);
  }
  return tops;
}

std::array<POINT, 3> MsgBoxButtonOrigins(SIZE client) {
  const int width = Scaled(kMsgBoxButtonWidth);
  const int top = client.cy - Scaled(kMsgBoxButtonHeight) - Scaled(kButtonMargin);
  const int right = client.cx - width - Scaled(kButtonMargin);
  const int middle = right - Scaled(kButtonGap) - width;
  const int left = middle - Scaled(kButtonGap) - width;
  return {POINT{left, top}, POINT{middle, top}, POINT{right, top}};
}

}  // namespace ui
