// "/?" and "/help": the switches and exit codes, for the people who deploy the installer.
#pragma once

#include <string>

namespace app {

// True when the command line (null: the process's) holds "/?" or "/help".
bool IsHelpRequest(const wchar_t* command_line);

// The help in English: one line per switch, then every exit code with its meaning.
std::wstring HelpText();

// What an exit code means, in a few words ("unknown exit code" for one not named).
std::wstring ExitCodeMeaning(int exit_code);

// Writes `text` to the standard output the installer was given (a console, a pipe or a
// file) or, when it has none, shows it in a system message box.
void ShowHelp(const std::wstring& text);

}  // namespace app
