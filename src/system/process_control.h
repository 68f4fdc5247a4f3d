// Finding and ending processes by executable name, and removing services.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

namespace system_info {

// Running processes by lower-cased, trimmed executable name. Every look-up rebuilds the
// table from a fresh snapshot under the table's own lock, because the worker's look-ups
// may overlap with a service stop that outlived its caller's wait.
class ProcessTable {
 public:
  // The id of a process with that executable name (any letter case; the last one in
  // snapshot order when several share it). When no snapshot can be taken the previous
  // table answers. `process_id` may be null.
  bool Find(const std::wstring& exe_name, DWORD* process_id);

 private:
  std::mutex lock_;
  std::map<std::wstring, DWORD> ids_;
};

// The table of the install worker's look-ups and of the old-service stop.
ProcessTable& WorkerProcessTable();
// The table of the close routine and of the install script.
ProcessTable& ScriptProcessTable();

// A look-up in the script's table. The refresh flag is kept for callers that pass it:
// every look-up takes a fresh snapshot.
bool FindProcess(const std::wstring& exe_name, DWORD* process_id, bool refresh = true);

// TerminateProcess with exit code 0; false when the process cannot be opened or ended.
bool KillProcess(DWORD process_id);

// How long a service may stay in stop-pending before it is deleted all the same.
constexpr int kStopPendingPolls = 30;  // 1000 ms each

// Stops the service (when asked) and deletes it; a missing service is not an error.
// A service still stop-pending after `stop_pending_polls` seconds is deleted anyway.
void StopAndDeleteService(const std::wstring& service_name, bool stop_first,
                          int stop_pending_polls = kStopPendingPolls);

}  // namespace system_info
