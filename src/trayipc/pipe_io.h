// Overlapped reads and writes on a pipe, for both ends of the tray connection: every call
// is bounded by a wait and may be cut short by a stop event; a call that does not finish
// in time is cancelled and over before it returns (its OVERLAPPED lives on the stack).
#pragma once

#include <windows.h>

#include <functional>

namespace trayipc {

enum class PipeIo {
  kDone,
  kPeerGone,     // the other end closed the pipe or was never there
  kFailed,       // another I/O error
  kTimedOut,     // the wait ran out
  kInterrupted,  // the stop event was set, or the wait itself failed
  kStalled,      // a write moved no byte
};

struct PipeIoResult {
  PipeIo outcome;
  DWORD bytes;
};

// One read of up to `size` bytes within `wait_ms`; a message longer than the buffer is
// done with what fitted, its rest follows on the next read. `event` is a manual-reset event
// of the caller's; `stop` may be null.
PipeIoResult ReadPipe(HANDLE pipe, HANDLE event, HANDLE stop, DWORD wait_ms, void* buffer,
                      DWORD size);

// Writes all of `data`; each piece waits for at most what `wait_ms` answers when it starts.
PipeIoResult WritePipe(HANDLE pipe, HANDLE event, HANDLE stop,
                       const std::function<DWORD()>& wait_ms, const void* data, DWORD size);

}  // namespace trayipc
