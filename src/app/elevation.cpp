#include "app/elevation.h"

#include <shlobj.h>

#include "base/scoped_handle.h"
#include "system/platform.h"

namespace app {
namespace {

struct ElevationTexts {
  std::wstring title;
  std::wstring failure_message;
};

ElevationTexts& Texts() {
  static ElevationTexts texts;
  return texts;
}

bool TokenIsElevated() {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size))
    return false;
  return elevation.TokenIsElevated != 0;
}

using AttachConsoleFn = BOOL(WINAPI*)(DWORD);

AttachConsoleFn AttachConsoleFunction() {
  static const AttachConsoleFn function = reinterpret_cast<AttachConsoleFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "AttachConsole")));
  return function;
}

// Detaches the calling thread's input from another thread when it goes out of scope.
class ScopedInputAttachment {
 public:
  ScopedInputAttachment(DWORD own, DWORD other) : own_(own), other_(other) {
    ::AttachThreadInput(own_, other_, TRUE);
  }
  ~ScopedInputAttachment() { ::AttachThreadInput(own_, other_, FALSE); }
  ScopedInputAttachment(const ScopedInputAttachment&) = delete;
  ScopedInputAttachment& operator=(const ScopedInputAttachment&) = delete;

 private:
  DWORD own_, other_;
};

bool ForegroundByAttaching(HWND window) {
  if (!::AllowSetForegroundWindow(::GetCurrentProcessId())) return false;
  HWND foreground = ::GetForegroundWindow();
  if (foreground == window) return true;
  DWORD foreground_process = 0;
  DWORD foreground_thread = ::GetWindowThreadProcessId(foreground, &foreground_process);
  DWORD own_thread = ::GetCurrentThreadId();
  if (foreground_thread == own_thread) {
    ::SetForegroundWindow(window);
    return true;
  }
  ScopedInputAttachment attachment(own_thread, foreground_thread);
  if (::SetForegroundWindow(window)) {
    ::SetActiveWindow(window);
    return true;
  }
  AttachConsoleFn attach_console = AttachConsoleFunction();
  if (!attach_console || !attach_console(foreground_process)) return false;
  bool ok = ::SetForegroundWindow(window) != FALSE;
  if (ok && ::SetActiveWindow(window)) ::SetFocus(window);
  ::FreeConsole();
  return ok;
}

bool ForegroundWithAltPress(HWND window) {
  BYTE keys[256];
  bool pressed = false;
  if (::GetKeyboardState(keys) && !(keys[VK_MENU] & 0x80)) {
    ::keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY, 0);
    pressed = true;
  }
  bool ok = ::SetForegroundWindow(window) != FALSE;
  if (pressed) ::keybd_event(VK_MENU, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
  return ok;
}

}  // namespace

bool NeedsElevation() {
  if (system_info::IsWindowsXp()) return !::IsUserAnAdmin();
  return !(::IsUserAnAdmin() && TokenIsElevated());
}

void SetElevationTexts(const std::wstring& title, const std::wstring& failure_message) {
  Texts() = {title, failure_message};
}

void BringWindowToFront(HWND window) {
  if (!ForegroundByAttaching(window)) ForegroundWithAltPress(window);
}

}  // namespace app
