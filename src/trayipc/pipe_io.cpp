#include "trayipc/pipe_io.h"

namespace trayipc {
namespace {

// The other end closed the pipe or was never there: the connection is over, not broken.
bool PeerGone(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA;
}

PipeIoResult RunOverlapped(HANDLE pipe, HANDLE event, HANDLE stop, DWORD wait_ms, bool read,
                           void* buffer, DWORD size) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  ::ResetEvent(event);
  const BOOL started = read ? ::ReadFile(pipe, buffer, size, nullptr, &overlapped)
                            : ::WriteFile(pipe, buffer, size, nullptr, &overlapped);
  DWORD bytes = 0;
  if (!started) {
    const DWORD error = ::GetLastError();
    if (PeerGone(error)) return {PipeIo::kPeerGone, 0};
    if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return {PipeIo::kFailed, 0};
  }
  const HANDLE waits[2] = {event, stop};
  const DWORD waited = ::WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, wait_ms);
  if (waited != WAIT_OBJECT_0) {
    ::CancelIo(pipe);
    ::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
    return {waited == WAIT_TIMEOUT ? PipeIo::kTimedOut : PipeIo::kInterrupted, 0};
  }
  if (!::GetOverlappedResult(pipe, &overlapped, &bytes, FALSE)) {
    const DWORD error = ::GetLastError();
    if (PeerGone(error)) return {PipeIo::kPeerGone, 0};
    // A message longer than the buffer: the rest follows on the next read.
    if (error != ERROR_MORE_DATA) return {PipeIo::kFailed, 0};
  }
  return {PipeIo::kDone, bytes};
}

}  // namespace

PipeIoResult ReadPipe(HANDLE pipe, HANDLE event, HANDLE stop, DWORD wait_ms, void* buffer,
                      DWORD size) {
  return RunOverlapped(pipe, event, stop, wait_ms, true, buffer, size);
}

PipeIoResult WritePipe(HANDLE pipe, HANDLE event, HANDLE stop,
                       const std::function<DWORD()>& wait_ms, const void* data, DWORD size) {
  auto* bytes = static_cast<BYTE*>(const_cast<void*>(data));
  DWORD written = 0;
  while (written < size) {
    const PipeIoResult piece =
        RunOverlapped(pipe, event, stop, wait_ms(), false, bytes + written, size - written);
    if (piece.outcome != PipeIo::kDone) return {piece.outcome, written};
    if (piece.bytes == 0) return {PipeIo::kStalled, written};
    written += piece.bytes;
  }
  return {PipeIo::kDone, written};
}

}  // namespace trayipc
