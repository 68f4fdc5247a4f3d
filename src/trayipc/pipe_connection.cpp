/*
 * Serves the reads and writes of a single client. Each one starts an overlapped operation on the
 * shared `io_event_` and passes it to Complete, which waits for the I/O, the stop event or the end
 * of the time allowed, whichever comes first. Failures leave as exceptions with the pipe still
 * open, so closing it is up to the owner. Because the event is shared, only one operation may run
 * at a time.
 */
#include "trayipc/pipe_connection.h"

#include <thrift/transport/TTransportException.h>

#include "trayipc/pipe_errors.h"

namespace trayipc {

using apache::thrift::transport::TTransportException;

namespace {

// The copy refers to the same event, so setting the original wakes this connection, and the
// connection can still wait on it after the original handle is closed. Null on failure, which the
// constructor turns into NOT_OPEN.
HANDLE Duplicate(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

}  // namespace

PipeConnection::PipeConnection(base::UniqueFileHandle pipe, HANDLE stop,
                               DWORD request_timeout_ms)
    : pipe_(std::move(pipe)),
      stop_(Duplicate(stop)),
      io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      request_timeout_ms_(request_timeout_ms),
      exchange_started_(::GetTickCount()) {
  if (!stop_ || !io_event_)
    throw TTransportException(TTransportException::NOT_OPEN, "connection cannot be set up");
}

DWORD PipeConnection::Remaining() const {
  // INFINITE has to be singled out: treated as a number it would shrink with the elapsed time and
  // become a finite wait. With a bound of 30000 and 12000 elapsed, 18000 remain.
  if (request_timeout_ms_ == INFINITE) return INFINITE;
  const DWORD elapsed = ::GetTickCount() - exchange_started_;
  return elapsed >= request_timeout_ms_ ? 0 : request_timeout_ms_ - elapsed;
}

DWORD PipeConnection::Complete(BOOL started, OVERLAPPED* overlapped) {
  DWORD bytes = 0;
  if (!started) {
    const DWORD error = ::GetLastError();
    if (PeerGone(error))
      throw TTransportException(TTransportException::END_OF_FILE, "client gone");
    // Neither of these two errors ends the operation: it is pending, or it has delivered the first
    // part of a longer message.
    if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA)
      throw TTransportException(TTransportException::UNKNOWN, "pipe I/O failed");
  }
  // The I/O event comes first because the lowest signalled index is the one reported: an operation
  // that has finished still delivers its bytes when the server is stopping.
  HANDLE waits[2] = {overlapped->hEvent, stop_.get()};
  const DWORD waited = ::WaitForMultipleObjects(2, waits, FALSE, Remaining());
  if (waited != WAIT_OBJECT_0) {
    // The OVERLAPPED lives on the caller's stack: the call must be over before it goes.
    ::CancelIo(pipe_.get());
    ::GetOverlappedResult(pipe_.get(), overlapped, &bytes, TRUE);
    if (waited == WAIT_TIMEOUT)
      throw TTransportException(TTransportException::TIMED_OUT, "client too slow");
    throw TTransportException(TTransportException::INTERRUPTED, "server stopping");
  }
  if (!::GetOverlappedResult(pipe_.get(), overlapped, &bytes, FALSE)) {
    const DWORD error = ::GetLastError();
    if (PeerGone(error))
      throw TTransportException(TTransportException::END_OF_FILE, "client gone");
    // A message longer than the buffer: the rest follows on the next read.
    if (error != ERROR_MORE_DATA)
      throw TTransportException(TTransportException::UNKNOWN, "pipe I/O failed");
  }
  return bytes;
}

// Does not restart the clock, so a request arriving in many small pieces has to fit into one bound
// as a whole.
uint32_t PipeConnection::read(uint8_t* buf, uint32_t len) {
  if (!pipe_) throw TTransportException(TTransportException::NOT_OPEN, "connection closed");
  OVERLAPPED overlapped{};
  overlapped.hEvent = io_event_.get();
  ::ResetEvent(overlapped.hEvent);
  const BOOL started = ::ReadFile(pipe_.get(), buf, len, nullptr, &overlapped);
  const DWORD bytes = Complete(started, &overlapped);
  if (bytes == 0 && len > 0)
    throw TTransportException(TTransportException::END_OF_FILE, "client gone");
  return bytes;
}

void PipeConnection::write(const uint8_t* buf, uint32_t len) {
  // However long the handler took, the answer has its own time to go out.
  exchange_started_ = ::GetTickCount();
  uint32_t written = 0;
  // All passes share the bound started above. Each continues after the bytes already taken, and a
  // pass that moves none ends the write instead of repeating it.
  while (written < len) {
    if (!pipe_) throw TTransportException(TTransportException::NOT_OPEN, "connection closed");
    OVERLAPPED overlapped{};
    overlapped.hEvent = io_event_.get();
    ::ResetEvent(overlapped.hEvent);
    const BOOL started =
        ::WriteFile(pipe_.get(), buf + written, len - written, nullptr, &overlapped);
    const DWORD bytes = Complete(started, &overlapped);
    if (bytes == 0) throw TTransportException(TTransportException::UNKNOWN, "pipe write stalled");
    written += bytes;
  }
  // The answer is out: the client's next request has its own time.
  exchange_started_ = ::GetTickCount();
}

}  // namespace trayipc
