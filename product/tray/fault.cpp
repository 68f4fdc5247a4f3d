#include "fault.h"

#include <windows.h>

#include <string>

namespace tray {

Fault ConfiguredFault() {
  wchar_t value[32] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"BW_TRAY_FAULT", value, 32);
  if (length == 0 || length >= 32) return Fault::kNone;
  const std::wstring name = value;
  if (name == L"mute") return Fault::kMute;
  if (name == L"hang-close") return Fault::kHangOnClose;
  if (name == L"crash-close") return Fault::kCrashOnClose;
  return Fault::kNone;
}

void HangForever() {
  for (;;) ::Sleep(INFINITE);
}

void DieAbruptly() {
  // The exit code of an access violation, as a crashed tray leaves it.
  ::TerminateProcess(::GetCurrentProcess(), 0xC0000005);
  for (;;) ::Sleep(INFINITE);
}

}  // namespace tray
