// The window that the first thread pumps while the silent install thread works. The
// worker knows it only through this interface and tells it, by a posted message, that
// the installation has ended; the screens provide it and start-up wires the two.
#pragma once

#include <windows.h>

namespace engine {

// Posted by the install thread to the notice window when the sequence has ended.
constexpr UINT kSilentInstallDone = WM_USER + 2;

class ISilentNotice {
 public:
  virtual ~ISilentNotice() = default;
  // Creates the window on the calling thread; false when it cannot be created.
  virtual bool Create() = 0;
  virtual HWND window() const = 0;
  // Pumps messages until the loop ends, some time after kSilentInstallDone arrived.
  virtual void RunLoop() = 0;
};

}  // namespace engine
