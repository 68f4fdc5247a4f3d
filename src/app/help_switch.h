// "/?", "/help" and the forms administrators know from other installers ("/h", "-?",
// "-h", "--help"): the switches and exit codes, for the people who deploy the installer.
#pragma once

#include <string>

namespace app {

constexpr const wchar_t* kHelpSwitches[] = {L"?", L"help", L"h", L"-?", L"-h", L"--help"};

enum class HelpRequest {
  kNone,
  kHelp,
  // Help together with a silent switch: a deployment tool must not read the run as an
  // install, so it ends with kExitHelpWithSilentRun, and no box is shown.
  kHelpWithSilentRun,
};

// What the command line (null: the process's) asks for.
HelpRequest HelpRequested(const wchar_t* command_line);

// The help in English: one line per switch, then every exit code with its meaning.
std::wstring HelpText();

// What an exit code means, in a few words ("unknown exit code" for one not named).
std::wstring ExitCodeMeaning(int exit_code);

// Whether the installer names `exit_code` itself.
bool IsNamedExitCode(int exit_code);

// Writes `text` to the standard output the installer was given (a console, a pipe or a
// file) or, when it has none, the parent's console; failing both it shows it in a system
// message box, unless `may_show_box` is false (a silent run: nobody would answer it).
void ShowHelp(const std::wstring& text, bool may_show_box);

}  // namespace app
