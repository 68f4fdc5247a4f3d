// Waiting for programs to end. A wait watches the processes themselves, so that it is over
// the moment the last of them has gone, and never lasts longer than its bound.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "system/process_control.h"

namespace system_info {

// A handle to wait on the process with that id; empty when it cannot be watched.
base::UniqueKernelHandle WatchProcess(DWORD process_id);

// Waits while a process of that executable name runs (looked up in `table`), at most
// `bound_ms` in all. A process that cannot be watched is looked up again a second later.
// True when none runs at the end.
bool WaitWhileRunning(ProcessTable& table, const std::wstring& exe_name, DWORD bound_ms);

// Waits at most `bound_ms` for a process of that executable name to run, looking it up in
// short steps; true as soon as one does.
bool WaitUntilRunning(ProcessTable& table, const std::wstring& exe_name, DWORD bound_ms);

// Waits until every one of the processes has ended, at most `bound_ms` in all; true when
// all of them have.
bool WaitForProcesses(const std::vector<base::UniqueKernelHandle>& processes, DWORD bound_ms);

}  // namespace system_info
