/*
 * Opens the run's log if the command line asks for one, and writes its opening lines and its exit
 * code. StartRunLog parses the command line for itself, settles the path, opens the file and only
 * then logs the process and its options. LogExitCode writes through the same base::Log at the end
 * of the run.
 */
#include "app/run_log_setup.h"

#include <windows.h>

#include <optional>

#include "app/command_line.h"
#include "app/elevation.h"
#include "app/help_switch.h"
#include "base/files.h"
#include "base/run_log.h"
#include "base/strings.h"

namespace app {
namespace {

// The options start-up reads; any other is stored and never looked at.
constexpr const wchar_t* kKnownOptions[] = {L"s",    L"c",   L"pmode",      L"regmode", L"show",
                                            L"post", L"ent", L"autodeploy", L"log",     L"elevated"};

// The comparison is exact, so a name in other letter case than the list's counts as unknown.
bool IsKnownOption(const std::wstring& name) {
  for (const wchar_t* known : kKnownOptions) {
    if (name == known) return true;
  }
  return false;
}

}  // namespace

std::wstring DefaultRunLogPath() {
  wchar_t temp[MAX_PATH];
  const DWORD length = ::GetTempPathW(MAX_PATH, temp);
  // GetTempPathW returns 0 on failure and the needed size when the buffer is too small; neither
  // leaves a usable path, and the empty result makes StartRunLog give up the log.
  if (length == 0 || length >= MAX_PATH) return {};
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Zero-padded fields from year to second make the names sort by time, and the process id keeps
  // apart runs started within the same second.
  return base::JoinPath(
      temp, base::Format(L"BrightwallSetup_%04d%02d%02d%02d%02d%02d_%lu.log", int{now.wYear},
                         int{now.wMonth}, int{now.wDay}, int{now.wHour}, int{now.wMinute},
                         int{now.wSecond}, ::GetCurrentProcessId()));
}

void StartRunLog(const wchar_t* command_line) {
  CommandLineOptions options;
  if (!options.ParseOptions(command_line, L':')) return;
  std::optional<std::wstring> target = options.GetOption(L"log");
  if (!target) return;
  // A bare "/log" arrives with an empty value and takes the default path.
  const std::wstring path = target->empty() ? DefaultRunLogPath() : *target;
  // The elevated copy carries the same /log:<file> and goes on where its starter stopped.
  const bool continued = HasElevationMarker(::GetCommandLineW());
  if (path.empty() || !base::OpenRunLog(path, continued)) return;
  base::Log(std::wstring(L"Tovren Brightwall Setup, process ") +
            std::to_wstring(::GetCurrentProcessId()) +
            (continued ? L", the elevated copy" : L""));
  for (const auto& [name, value] : options.all()) {
    const std::wstring shown = L"/" + name + (value.empty() ? L"" : L":" + value);
    base::Log((IsKnownOption(name) ? L"option " : L"ignored option ") + shown);
  }
}

void LogExitCode(int exit_code) {
  base::Log(L"exit code " + std::to_wstring(exit_code) + L": " + ExitCodeMeaning(exit_code));
}

}  // namespace app
