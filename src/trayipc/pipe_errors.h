// What a pipe's read or write error says about the other end.
#pragma once

#include <windows.h>

namespace trayipc {

// The other end closed the pipe or was never there: the connection is over, not broken.
inline bool PeerGone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA;
}

}  // namespace trayipc
