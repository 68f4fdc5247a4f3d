// Opening a web page in the user's default browser from the elevated installer: the browser
// is found from the registry, a known browser must be signed by its publisher, and it starts
// at medium integrity (or directly, when a running instance will only take the address).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace integrity {

enum class BrowserLaunchKind { kMediumIntegrity, kRunningTest };

struct BrowserRow {
  const wchar_t* name;  // looked for in the executable path
  BrowserLaunchKind launch;
  int publisher;                // 0: no signer check
  const wchar_t* process_name;  // for the running test; null: none
};

// The row for `executable`: the first of the table whose name occurs in the path after its
// first character (case ignored); the row of anything else when none does.
const BrowserRow& MatchBrowser(const std::wstring& executable);

// The executable path of a shell command string ("\"C:\\b\\x.exe\" -a \"%1\"" gives
// "C:\\b\\x.exe").
std::wstring ExtractExecutable(const std::wstring& command_text);

// How a browser is started; replaceable for tests.
struct BrowserStarters {
  std::function<bool(const wchar_t* command_line)> medium_integrity;
  std::function<bool(wchar_t* command_line)> direct;
  std::function<bool(const wchar_t* process_name)> is_running;
  std::function<bool(const std::wstring& path, int publisher)> verify_publisher;
};
BrowserStarters SystemBrowserStarters();

// Starts `executable` with `command_line` (under 520 characters) as its row says: false
// without starting anything when a known browser's signer check fails.
bool LaunchBrowser(const wchar_t* executable, const wchar_t* command_line);
bool LaunchBrowser(const wchar_t* executable, const wchar_t* command_line,
                   const BrowserStarters& starters);

// The command line a browser gets: its quoted path and the quoted address.
std::wstring BrowserCommandLine(const std::wstring& executable, const std::wstring& url);

// Opens `url` (non-empty) in the default browser; true when a browser was started.
bool OpenInDefaultBrowser(const std::wstring& url);

}  // namespace integrity
