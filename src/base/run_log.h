// The opt-in install log: one process-wide UTF-8 text file that every layer may add a
// line to. Without an open log, Log does nothing.
#pragma once

#include <string>

namespace base {

// Opens the log at `path` (created, or emptied unless `append`) and makes it the process's
// log. Refuses, leaving no log, a path that names a folder, a link or junction, or a file
// with more than one name (a hard link), so that an elevated run never writes through a
// link someone planted there. False when the file cannot be used.
bool OpenRunLog(const std::wstring& path, bool append = false);

// Adds one line, prefixed with the local time; written through at once, so a run that
// is killed leaves every line it logged. Any thread may call it.
void Log(const std::wstring& line);

// A wait that ran to its bound: "wait ran to its bound (<bound>): <what>". Every bounded
// wait of a run that gave up logs this, so that the log shows where the time went.
void LogBoundReached(const std::wstring& what, const std::wstring& bound);

bool RunLogOpen();

// Closes the log; later lines are dropped.
void CloseRunLog();

}  // namespace base
