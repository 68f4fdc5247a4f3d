#include "app/run_log_setup.h"

#include <windows.h>

#include <optional>

#include "app/command_line.h"
#include "app/elevation.h"
#include "app/help_switch.h"
#include "app/option_effects.h"
#include "base/files.h"
#include "base/run_log.h"
#include "base/strings.h"

namespace app {
namespace {

// The options start-up reads besides the silent and help switches; any other is stored
// and never looked at.
constexpr const wchar_t* kKnownOptions[] = {L"c",   L"pmode",      L"regmode", L"show",
                                            L"post", L"ent",       L"autodeploy",
                                            L"log", L"elevated",   L"restartcode"};

template <size_t N>
bool Listed(const std::wstring& name, const wchar_t* const (&names)[N]) {
  for (const wchar_t* known : names) {
    if (name == known) return true;
  }
  return false;
}

bool IsKnownOption(const std::wstring& name) {
  return Listed(name, kKnownOptions) || Listed(name, kSilentSwitches) ||
         Listed(name, kHelpSwitches);
}

// A dash switch is shown as it was typed, every other option with its "/".
std::wstring AsTyped(const std::wstring& name, const std::wstring& value) {
  if (!name.empty() && name[0] == L'-') return name;
  return L"/" + name + (value.empty() ? L"" : L":" + value);
}

const wchar_t* RoadName(Road road) {
  switch (road) {
    case Road::kSilent:
      return L"silent road";
    case Road::kInteractive:
      return L"interactive road";
    case Road::kRestartedCopy:
      return L"handed on from the copy restarted without the compatibility layer";
    case Road::kStartUp:
      break;
  }
  return L"start-up, before either road";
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
  const std::wstring path = target->empty() ? DefaultRunLogPath() : *target;
  // The elevated copy carries the same /log:<file> and goes on where its starter stopped.
  const bool continued = HasElevationMarker(::GetCommandLineW());
  if (path.empty() || !base::OpenRunLog(path, continued)) return;
  base::Log(std::wstring(L"Tovren Brightwall Setup, process ") +
            std::to_wstring(::GetCurrentProcessId()) +
            (continued ? L", the elevated copy" : L""));
  for (const auto& [name, value] : options.all()) {
    base::Log((IsKnownOption(name) ? L"option " : L"ignored option ") + AsTyped(name, value));
  }
}

void LogExitCode(int exit_code, Road road, bool restart_owed) {
  std::wstring meaning = ExitCodeMeaning(exit_code);
  if (restart_owed) {
    meaning = L"installed, a file waits for the next boot (/restartcode)";
  } else if (exit_code == 0) {
    // The interactive road ends with 0 whenever its window ran: the window showed and
    // reported the outcome, whatever it was.
    meaning = road == Road::kInteractive ? L"the main window was shown and closed"
              : road == Road::kSilent    ? L"installed"
                                         : L"the restarted copy ended well";
  }
  base::Log(L"exit code " + std::to_wstring(exit_code) + L": " + meaning + L" (" +
            RoadName(road) + L")");
}

}  // namespace app
