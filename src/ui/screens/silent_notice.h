// The hidden window of a silent run. The install thread tells it with message 0x402 that
// the installation has ended; its message loop then ends a few seconds later.
#pragma once

#include <windows.h>

namespace ui {

constexpr UINT kSilentInstallDone = WM_USER + 2;

class CSilentMsgHanlder {
 public:
  CSilentMsgHanlder() = default;
  ~CSilentMsgHanlder();
  CSilentMsgHanlder(const CSilentMsgHanlder&) = delete;
  CSilentMsgHanlder& operator=(const CSilentMsgHanlder&) = delete;

  // Creates the hidden window on the calling thread; false when it cannot be created.
  bool Create();
  // Pumps messages until the loop ends (5000 ms after kSilentInstallDone).
  void RunLoop();
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
};

}  // namespace ui
