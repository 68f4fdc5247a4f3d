#include "trayipc/pipe_connection.h"

#include <thrift/transport/TTransportException.h>

#include "trayipc/pipe_io.h"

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

void PipeConnection::Fail(PipeIo outcome) {
  switch (outcome) {
    case PipeIo::kPeerGone:
      throw TTransportException(TTransportException::END_OF_FILE, "client gone");
    case PipeIo::kTimedOut:
      throw TTransportException(TTransportException::TIMED_OUT, "client too slow");
    case PipeIo::kInterrupted:
      throw TTransportException(TTransportException::INTERRUPTED, "server stopping");
    case PipeIo::kStalled:
      throw TTransportException(TTransportException::UNKNOWN, "pipe write stalled");
    default:
      throw TTransportException(TTransportException::UNKNOWN, "pipe I/O failed");
  }
}

uint32_t PipeConnection::read(uint8_t* buf, uint32_t len) {
  if (!pipe_) throw TTransportException(TTransportException::NOT_OPEN, "connection closed");
  const PipeIoResult got =
      ReadPipe(pipe_.get(), io_event_.get(), stop_.get(), Remaining(), buf, len);
  if (got.outcome != PipeIo::kDone) Fail(got.outcome);
  if (got.bytes == 0 && len > 0) Fail(PipeIo::kPeerGone);
  return got.bytes;
}

void PipeConnection::write(const uint8_t* buf, uint32_t len) {
  // However long the handler took, the answer has its own time to go out.
  exchange_started_ = ::GetTickCount();
  if (!pipe_) throw TTransportException(TTransportException::NOT_OPEN, "connection closed");
  const PipeIoResult sent = WritePipe(pipe_.get(), io_event_.get(), stop_.get(),
                                      [this] { return Remaining(); }, buf, len);
  if (sent.outcome != PipeIo::kDone) Fail(sent.outcome);
  // The answer is out: the client's next request has its own time.
  exchange_started_ = ::GetTickCount();
}

}  // namespace trayipc
