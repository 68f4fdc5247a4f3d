// The product's active-defense service after the files are in place: its service key
// made usable again, its own registration run, the service started (or, failing that,
// the watchdog), and the test of whether the protection is up.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

constexpr wchar_t kActiveDefenseService[] = L"NvActiveDefense";
// Held by the running active defense.
constexpr wchar_t kActiveDefensePresenceMutex[] = L"Global\\3BE39BB5-CAC7-388b-1E0D-8C714DF3D776__";

// True while the presence mutex exists (also when it exists but this account may not
// open it).
bool ActiveDefensePresent();

// Waits at most `bound_ms` for the active defense to be present, testing in short steps
// (the mutex cannot be waited for before it exists); true as soon as it is.
bool WaitForActiveDefense(DWORD bound_ms);

// Makes an existing service key usable for `executable` again: a pending deletion is
// cancelled (and the start type set to automatic with it), the image path points at
// the executable. False when the key does not exist; nothing is created.
bool PrepareServiceKey(const std::wstring& service_name, const std::wstring& executable);

// Stops the old services, registers and starts the active defense from `install_dir`,
// and falls back to the product's watchdog when the service does not come up. Every
// wait is bounded (about 50 s, 10 s and the presence tests); the log names each bound
// that was reached, whether the watchdog was started and whether the active defense runs
// at the end. True when it is present at the end.
bool RestartActiveDefense(const std::wstring& install_dir);

}  // namespace engine
