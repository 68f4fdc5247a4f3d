// The hidden window of a silent run. The install thread tells it with message 0x402 that
// the installation has ended; its message loop then ends a few seconds later.
#pragma once

#include <windows.h>

#include "engine/silent_notice.h"

namespace ui {

class CSilentMsgHanlder : public engine::ISilentNotice {
 public:
  CSilentMsgHanlder() = default;
  ~CSilentMsgHanlder() override;
  CSilentMsgHanlder(const CSilentMsgHanlder&) = delete;
  CSilentMsgHanlder& operator=(const CSilentMsgHanlder&) = delete;

  // Creates the hidden window on the calling thread; false when it cannot be created.
  bool Create() override;
  // Pumps messages until the loop ends (5000 ms after kSilentInstallDone).
  void RunLoop() override;
  HWND window() const override { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
};

}  // namespace ui
