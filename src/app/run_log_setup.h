// The install log of this run: opened from "/log" or "/log:<file>", with what the start-up
// and the silent road decide written to it.
#pragma once

#include <string>

namespace app {

// Opens the log when the command line (null: the process's) asks for one, and logs the
// options as parsed, each one the installer does not know marked as ignored. A log that
// cannot be opened is noted nowhere: the run goes on without it.
void StartRunLog(const wchar_t* command_line);

// Where "/log" without a file writes: the temporary folder, which also holds the run's
// work folder, under a name of this run (local time and process id).
std::wstring DefaultRunLogPath();

// Where the run ended: in the start-up before either road, on one of the two roads, or
// in the copy that the start-up restarted (whose exit code this run hands on).
enum class Road { kStartUp, kSilent, kInteractive, kRestartedCopy };

// The exit code, what it means and the road that ran, as the last line. `restart_owed`:
// the code is the one /restartcode asked for.
void LogExitCode(int exit_code, Road road, bool restart_owed = false);

}  // namespace app
