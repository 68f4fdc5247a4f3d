// The call-back server thread that the tray session starts, held open so that a test can
// tell after Stop whether the thread returned on its own or the session had to end it.
#pragma once

// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "base/scoped_handle.h"

namespace traytest {

class SessionServerThread {
 public:
  // Runs TraySession::Start and keeps the first thread that appeared during it.
  static SessionServerThread Start();

  bool found() const { return thread_.valid(); }
  // True when the thread has ended and returned the server's own exit code; the session
  // ends a thread that does not stop in time with code 1.
  bool EndedOnItsOwn() const;

 private:
  base::UniqueKernelHandle thread_;
};

}  // namespace traytest
