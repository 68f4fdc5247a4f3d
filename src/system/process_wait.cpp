#include "system/process_wait.h"

#include <algorithm>

namespace system_info {
namespace {

// The step of the polls that a process which cannot be watched falls back to.
constexpr DWORD kPollMs = 1000;
// A process that went between the look-up and the watch is looked up again after this.
constexpr DWORD kGoneLookupMs = 20;
// The step of a wait for a program to start, which cannot be waited for through a handle.
constexpr DWORD kStartLookupMs = 50;

// Milliseconds left of `bound_ms` since `started` (a tick count); 0 once it is spent.
DWORD Left(DWORD started, DWORD bound_ms) {
  const DWORD spent = ::GetTickCount() - started;
  return spent < bound_ms ? bound_ms - spent : 0;
}

}  // namespace

base::UniqueKernelHandle WatchProcess(DWORD process_id) {
  return base::UniqueKernelHandle(process_id ? ::OpenProcess(SYNCHRONIZE, FALSE, process_id)
                                             : nullptr);
}

bool WaitWhileRunning(ProcessTable& table, const std::wstring& exe_name, DWORD bound_ms) {
  const DWORD started = ::GetTickCount();
  for (;;) {
    DWORD id = 0;
    if (!table.Find(exe_name, &id)) return true;
    const DWORD left = Left(started, bound_ms);
    if (left == 0) return false;
    base::UniqueKernelHandle process = WatchProcess(id);
    if (process) {
      ::WaitForSingleObject(process.get(), left);
      continue;
    }
    const bool gone = ::GetLastError() == ERROR_INVALID_PARAMETER;
    ::Sleep(std::min(left, gone ? kGoneLookupMs : kPollMs));
  }
}

bool WaitUntilRunning(ProcessTable& table, const std::wstring& exe_name, DWORD bound_ms) {
  const DWORD started = ::GetTickCount();
  for (;;) {
    if (table.Find(exe_name, nullptr)) return true;
    const DWORD left = Left(started, bound_ms);
    if (left == 0) return false;
    ::Sleep(std::min(left, kStartLookupMs));
  }
}

bool WaitForProcesses(const std::vector<base::UniqueKernelHandle>& processes, DWORD bound_ms) {
  const DWORD started = ::GetTickCount();
  for (const base::UniqueKernelHandle& process : processes) {
    if (::WaitForSingleObject(process.get(), Left(started, bound_ms)) != WAIT_OBJECT_0)
      return false;
  }
  return true;
}

}  // namespace system_info
