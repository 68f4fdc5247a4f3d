// Finding and ending processes by executable name, and removing services.
#pragma once

#include <windows.h>

#include <string>

namespace engine {

// The id of a running process with that executable file name (any letter case; the last
// one in snapshot order when several share it). Every call takes a fresh snapshot; the
// refresh flag is kept for callers that pass it.
bool FindProcess(const std::wstring& exe_name, DWORD* process_id, bool refresh = true);

// TerminateProcess with exit code 0; false when the process cannot be opened or ended.
bool KillProcess(DWORD process_id);

// How long a service may stay in stop-pending before it is deleted all the same.
constexpr int kStopPendingPolls = 30;  // 1000 ms each

// Stops the service (when asked) and deletes it; a missing service is not an error.
// A service still stop-pending after `stop_pending_polls` seconds is deleted anyway.
void StopAndDeleteService(const std::wstring& service_name, bool stop_first,
                          int stop_pending_polls = kStopPendingPolls);

}  // namespace engine
