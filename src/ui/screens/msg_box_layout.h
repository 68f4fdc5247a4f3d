// The message box's geometry and button sets, apart from the window so that they can be
// checked on their own: how a text becomes lines, which buttons a kind shows, how big the
// box is and where its lines and buttons go.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

namespace ui {

// Cuts `text` at every occurrence of the two characters backslash and 'n'. Empty pieces are
// kept, the piece after the last break too: "a\\nb\\n" gives "a", "b", "".
std::vector<std::wstring> SplitMessageLines(const std::wstring& text);

// One of the three button places. `id` is the command the button sends; `slot` is its
// caption's slot in the caption table. A hidden place keeps id IDOK and shows nothing.
struct MsgBoxButtonDesc {
  int id = IDOK;
  int slot = IDOK;
  bool visible = false;
};

// Left, middle and right, for the low four bits of `kind`; unknown kinds are MB_OK.
std::array<MsgBoxButtonDesc, 3> MsgBoxButtons(UINT kind);

// The id a box of `kind` answers when it is closed: IDOK for MB_OK, IDCANCEL otherwise.
int MsgBoxDefaultResult(UINT kind);

constexpr int kMsgBoxButtonWidth = 138;
constexpr int kMsgBoxButtonHeight = 30;
constexpr int kMsgBoxLineGap = 5;
constexpr int kMsgBoxTextLeft = 110;
constexpr int kMsgBoxTextTop = 62;
constexpr int kMsgBoxIconX = 30;
constexpr int kMsgBoxIconY = 62;
constexpr int kMsgBoxIconSize = 50;

// The client size for lines of these sizes.
SIZE MsgBoxClientSize(const std::vector<SIZE>& lines);

// The top of each line for lines of these heights.
std::vector<int> MsgBoxLineTops(const std::vector<int>& heights);

// The top-left corners of the left, middle and right buttons in a client of `client`.
std::array<POINT, 3> MsgBoxButtonOrigins(SIZE client);

}  // namespace ui
