// A dialog that runs a script inside its own modal loop, for the frame tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/toolkit/som_dialog.h"

namespace frame_test {

// A dialog that, once WM_INITDIALOG has run, runs `script` inside its modal loop. It keeps
// the window-move requests it is sent (instead of starting the system's move loop) and ends
// itself with kWatchdogCode when a script leaves it open, so a failing case cannot hang.
template <typename Base>
class ScriptedDialog : public Base {
 public:
  static constexpr INT_PTR kWatchdogCode = 0x5EED;
  using Script = std::function<void(ScriptedDialog&)>;

  explicit ScriptedDialog(Script script) : script_(std::move(script)) {}
  ~ScriptedDialog() override = default;

  // What the dialog was asked to do with WM_SYSCOMMAND.
  const std::vector<WPARAM>& system_commands() const { return system_commands_; }

  LRESULT Send(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    return ::SendMessageW(this->hwnd(), msg, wparam, lparam);
  }
  // A click as the mouse makes it: move there, press, release (client coordinates).
  void Click(int x, int y) {
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // Gives the dialog a client area of cx x cy.
  void SetClientSize(int cx, int cy) {
    RECT rect{0, 0, cx, cy};
    ::AdjustWindowRectEx(&rect, ::GetWindowLongW(this->hwnd(), GWL_STYLE), FALSE,
                         ::GetWindowLongW(this->hwnd(), GWL_EXSTYLE));
    ::SetWindowPos(this->hwnd(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

 protected:
  bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    switch (msg) {
      case WM_SYSCOMMAND:
        system_commands_.push_back(wparam);
        result = 0;
        return true;
      case kRunScript:
        ::SetTimer(this->hwnd(), kWatchdogTimer, 10000, nullptr);
        script_(*this);
        return true;
      case WM_TIMER:
        if (wparam != kWatchdogTimer) break;
        this->EndDialog(kWatchdogCode);
        return true;
      default:
        break;
    }
    bool handled = Base::HandleMessage(msg, wparam, lparam, result);
    if (msg == WM_INITDIALOG) ::PostMessageW(this->hwnd(), kRunScript, 0, 0);
    return handled;
  }

 private:
  static constexpr UINT kRunScript = WM_APP + 77;
  static constexpr UINT_PTR kWatchdogTimer = 0x5EED;
  Script script_;
  std::vector<WPARAM> system_commands_;
};

}  // namespace frame_test
