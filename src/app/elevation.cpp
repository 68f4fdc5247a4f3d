#include "app/elevation.h"

#include <shlobj.h>

#include <cstring>

#include "base/registry.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "base/system_features.h"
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

constexpr wchar_t kSystemPolicies[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr DWORD kPolicyValueBuffer = 4096;

// The failure box is the system's own: it can be shown before the skin and GDI+ are up.
void ShowElevationFailure() {
  ::MessageBoxW(nullptr, Texts().failure_message.c_str(), Texts().title.c_str(),
                MB_ICONINFORMATION | MB_OK);
}

// The token whose membership tells whether this logon has an administrator behind it.
base::UniqueKernelHandle AdministratorCandidate(HANDLE process_token) {
  base::UniqueKernelHandle candidate;
  // CheckTokenMembership needs an impersonation token, and a process token is a primary one, hence
  // the duplicate.
  if (!system_info::IsVistaOrLater()) {
    ::DuplicateToken(process_token, SecurityIdentification, candidate.put());
    return candidate;
  }
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  // Only a limited token has an elevated twin. For the other types the candidate stays empty, so
  // LinkedTokenIsAdmin answers false even in a process that is already elevated.
  if (!base::QueryTokenInformation(process_token, TokenElevationType, &type, sizeof(type), &size) ||
      type != TokenElevationTypeLimited)
    return candidate;
  TOKEN_LINKED_TOKEN linked{};
  if (base::QueryTokenInformation(process_token, TokenLinkedToken, &linked, sizeof(linked), &size))
    candidate.reset(linked.LinkedToken);
  return candidate;
}

bool TokenIsElevated() {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!base::QueryTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation),
                                   &size))
    return false;
  return elevation.TokenIsElevated != 0;
}

using AttachConsoleFn = BOOL(WINAPI*)(DWORD);

AttachConsoleFn AttachConsoleFunction() {
  static const AttachConsoleFn function =
      base::FindSystemFunction<AttachConsoleFn>(L"kernel32.dll", "AttachConsole");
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
  // While the two threads share their input state, the system may grant a foreground change it
  // would otherwise refuse. The attachment lasts until the return, so it also covers the console
  // attempt below.
  ScopedInputAttachment attachment(own_thread, foreground_thread);
  if (::SetForegroundWindow(window)) {
    ::SetActiveWindow(window);
    return true;
  }
  AttachConsoleFn attach_console = AttachConsoleFunction();
  // The second attempt joins the console of the foreground window's process, which fails when that
  // process has none or this one already has a console. FreeConsole below leaves it again whether
  // or not the window came up.
  if (!attach_console || !attach_console(foreground_process)) return false;
  bool ok = ::SetForegroundWindow(window) != FALSE;
  if (ok && ::SetActiveWindow(window)) ::SetFocus(window);
  ::FreeConsole();
  return ok;
}

bool ForegroundWithAltPress(HWND window) {
  BYTE keys[256];
  bool pressed = false;
  // Bit 0x80 means the key is down. An Alt key the user already holds is left alone, and `pressed`
  // limits the release below to the simulated press.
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
  // Under UAC an administrator's ordinary process runs with a filtered token, for which
  // IsUserAnAdmin already answers false; the elevation query is then skipped.
  return !(::IsUserAnAdmin() && TokenIsElevated());
}

bool ElevationRequired(bool user_is_admin, bool xp_x64) {
  if (xp_x64 && user_is_admin) return false;
  return NeedsElevation();
}

void SetElevationTexts(const std::wstring& title, const std::wstring& failure_message) {
  Texts() = {title, failure_message};
}

bool HasElevationMarker(const std::wstring& command_line) {
  return base::ToLower(command_line).find(kElevationMarker) != std::wstring::npos;
}

bool RelaunchElevated(bool show_message, const integrity::RefusedFileCallback& refused) {
  const wchar_t* own_command_line = ::GetCommandLineW();
  const std::wstring command_line = own_command_line ? own_command_line : L"";
  if (HasElevationMarker(command_line)) {
    ShowElevationFailure();
    return false;
  }
  // The whole line goes in, program name included; CommandLineOptions skips the repeated name
  // because it does not start with "/". From "setup.exe /c:x" the parameters become "setup.exe
  // /c:x /elevated".
  const std::wstring parameters = command_line + L" " + kElevationMarker;
  wchar_t own_path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  // A path that does not fit is cut off and reported with the length MAX_PATH, so it must not be
  // launched.
  if (length == 0 || length >= MAX_PATH) return false;
  // Either answer is enough to go on. A standard user with UAC on has no linked token, yet the
  // prompt can still take an administrator's credentials.
  if (!LinkedTokenIsAdmin() && !UacEnabled()) {
    if (show_message) ShowElevationFailure();
    return false;
  }
  // The shell's answer is not looked at: a declined consent cannot be told from a start.
  // A program file the trust check refuses is another matter: nothing was asked for.
  bool was_refused = false;
  integrity::ShellExecuteTrusted(nullptr, L"runas", own_path, parameters.c_str(), nullptr,
                                 SW_SHOWNORMAL, [&](const std::wstring& path) {
                                   was_refused = true;
                                   integrity::HearRefusedFile(refused, path);
                                 });
  return !was_refused;
}

bool LinkedTokenIsAdmin() {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, token.put()))
    return false;
  base::UniqueKernelHandle candidate = AdministratorCandidate(token.get());
  if (!candidate) return false;
  BYTE sid_buffer[SECURITY_MAX_SID_SIZE];
  DWORD sid_size = sizeof(sid_buffer);
  if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid_buffer, &sid_size))
    return false;
  BOOL member = FALSE;
  return ::CheckTokenMembership(candidate.get(), sid_buffer, &member) && member == TRUE;
}

bool UacEnabled() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSystemPolicies, KEY_QUERY_VALUE, base::RegView::k32) !=
      ERROR_SUCCESS)
    return false;
  base::RegValue value;
  if (key.ReadValue(L"EnableLUA", &value, kPolicyValueBuffer) != ERROR_SUCCESS ||
      value.type != REG_DWORD || value.data.size() != sizeof(DWORD))
    return false;
  DWORD enabled = 0;
  std::memcpy(&enabled, value.data.data(), sizeof(enabled));
  return enabled == 1;
}

void BringWindowToFront(HWND window) {
  if (!ForegroundByAttaching(window)) ForegroundWithAltPress(window);
}

}  // namespace app
