/*
 * Identifies the thread a session start creates by comparing the process's thread ids before and
 * after it, and holds that thread's handle so its exit code stays readable once it has ended.
 * Start does the search; EndedOnItsOwn merely polls the handle, so it gives a useful answer only
 * after the session was stopped.
 */
#include "session_thread.h"

#include <tlhelp32.h>

#include <set>
#include <utility>

#include "trayipc/tray_session.h"

namespace traytest {
namespace {

std::set<DWORD> ThreadsOfThisProcess() {
  std::set<DWORD> ids;
  base::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return ids;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    // A thread snapshot covers the whole system whatever process id is passed, hence the filter by
    // owner.
    if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
  }
  return ids;
}

ULONGLONG CreationTime(HANDLE thread) {
  FILETIME created{}, ended{}, kernel{}, user{};
  // The largest value on failure, so that any thread with a known time wins the search for the
  // earliest.
  if (!::GetThreadTimes(thread, &created, &ended, &kernel, &user)) return ~0ull;
  return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

}  // namespace

SessionServerThread SessionServerThread::Start() {
  const std::set<DWORD> before = ThreadsOfThisProcess();
  trayipc::TraySession::Start();
  // The server thread may already have started its workers: the session's own thread is
  // the one created first.
  SessionServerThread found;
  ULONGLONG earliest = ~0ull;
  for (DWORD id : ThreadsOfThisProcess()) {
    if (before.count(id)) continue;
    base::UniqueKernelHandle thread(
        ::OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id));
    if (!thread) continue;
    const ULONGLONG created = CreationTime(thread.get());
    // The first candidate is taken whatever its time; later ones replace it only if strictly
    // older.
    if (found.thread_ && created >= earliest) continue;
    earliest = created;
    found.thread_ = std::move(thread);
  }
  return found;
}

bool SessionServerThread::EndedOnItsOwn() const {
  // A zero timeout only polls: a thread still running gives false at once.
  if (!thread_ || ::WaitForSingleObject(thread_.get(), 0) != WAIT_OBJECT_0) return false;
  DWORD code = STILL_ACTIVE;
  return ::GetExitCodeThread(thread_.get(), &code) && code == 0;
}

}  // namespace traytest
