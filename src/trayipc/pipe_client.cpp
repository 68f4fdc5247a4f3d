/*
 * Carries the bytes of the tray calls over one overlapped pipe handle. After open(), write() and
 * read() each start an operation and hand it to Complete, which waits for it within the time left
 * and closes the pipe before throwing if it fails. Both directions share `io_event_`, so only one
 * operation may be under way at a time and the object must not be used from two threads at once.
 */
#include "trayipc/pipe_client.h"

#include <thrift/transport/TTransportException.h>

#include "trayipc/pipe_errors.h"

namespace trayipc {

using apache::thrift::transport::TTransportException;

PipeClientTransport::PipeClientTransport(std::wstring pipe_path, DWORD connect_timeout_ms,
                                         DWORD call_timeout_ms)
    : pipe_path_(std::move(pipe_path)),
      connect_timeout_ms_(connect_timeout_ms),
      call_timeout_ms_(call_timeout_ms),
      io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

void PipeClientTransport::open() {
  if (isOpen()) return;
  // The constructor does not check the event it creates, so a failure there is reported here,
  // before any I/O could depend on it.
  if (!io_event_) throw TTransportException(TTransportException::NOT_OPEN, "no I/O event");
  // Identification only: whoever serves the pipe may learn who called, never act as us.
  const DWORD flags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  const DWORD started = ::GetTickCount();
  for (;;) {
    pipe_.reset(::CreateFileW(pipe_path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, flags, nullptr));
    if (pipe_) break;
    const DWORD elapsed = ::GetTickCount() - started;
    // Only a busy pipe is worth another try. The time check also keeps the wait below above zero,
    // which WaitNamedPipe would take as the pipe's default wait: with a bound of 5000 and 1200
    // elapsed it waits at most 3800. Its result is not needed, since another client may take the
    // freed instance first and the loop has to try again anyway.
    if (::GetLastError() != ERROR_PIPE_BUSY || elapsed >= connect_timeout_ms_)
      throw TTransportException(TTransportException::NOT_OPEN, "tray pipe not available");
    // Every instance is taken: wait for one to come free, within what is left.
    ::WaitNamedPipeW(pipe_path_.c_str(), connect_timeout_ms_ - elapsed);
  }
  // Makes the first write on a new connection start a fresh deadline.
  reading_ = true;
}

// Unsigned subtraction gives the right elapsed time across a wrap: from 0xFFFFFFF0 to 0x10 is 32
// ms. Once the bound is used up the result stays at 0, so a wait still accepts an operation that
// has already finished but waits for nothing more.
DWORD PipeClientTransport::Remaining() const {
  const DWORD elapsed = ::GetTickCount() - call_started_;
  return elapsed >= call_timeout_ms_ ? 0 : call_timeout_ms_ - elapsed;
}

// In the sequence write, write, read, read, write, the clock starts at the first and the last
// write; everything between them shares one bound.
void PipeClientTransport::StartCallIfNew() {
  if (!reading_) return;
  reading_ = false;
  call_started_ = ::GetTickCount();
}

// Must directly follow the ReadFile or WriteFile whose result is `started`, because it reads that
// call's last error.
DWORD PipeClientTransport::Complete(BOOL started, OVERLAPPED* overlapped) {
  DWORD bytes = 0;
  if (!started) {
    const DWORD error = ::GetLastError();
    if (PeerGone(error)) {
      close();
      throw TTransportException(TTransportException::END_OF_FILE, "tray gone");
    }
    if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
      close();
      throw TTransportException(TTransportException::UNKNOWN, "tray pipe I/O failed");
    }
  }
  // An operation that finished at once has signalled its event too, so this wait serves both
  // cases.
  if (::WaitForSingleObject(overlapped->hEvent, Remaining()) != WAIT_OBJECT_0) {
    // The OVERLAPPED lives on the caller's stack: the call must be over before it goes.
    ::CancelIo(pipe_.get());
    ::GetOverlappedResult(pipe_.get(), overlapped, &bytes, TRUE);
    close();
    throw TTransportException(TTransportException::TIMED_OUT, "tray did not answer in time");
  }
  if (!::GetOverlappedResult(pipe_.get(), overlapped, &bytes, FALSE)) {
    const DWORD error = ::GetLastError();
    // The message was longer than the buffer: `bytes` is still valid and the rest comes with the
    // next read.
    if (error != ERROR_MORE_DATA) {
      close();
      throw TTransportException(PeerGone(error) ? TTransportException::END_OF_FILE
                                                  : TTransportException::UNKNOWN,
                                "tray pipe I/O failed");
    }
  }
  return bytes;
}

uint32_t PipeClientTransport::read(uint8_t* buf, uint32_t len) {
  if (!isOpen()) throw TTransportException(TTransportException::NOT_OPEN, "tray pipe closed");
  reading_ = true;
  OVERLAPPED overlapped{};
  overlapped.hEvent = io_event_.get();
  ::ResetEvent(overlapped.hEvent);
  const BOOL started = ::ReadFile(pipe_.get(), buf, len, nullptr, &overlapped);
  const DWORD bytes = Complete(started, &overlapped);
  // No bytes for a non-empty request counts as the end of the stream.
  if (bytes == 0 && len > 0) {
    close();
    throw TTransportException(TTransportException::END_OF_FILE, "tray gone");
  }
  return bytes;
}

void PipeClientTransport::write(const uint8_t* buf, uint32_t len) {
  StartCallIfNew();
  uint32_t written = 0;
  // WriteFile may take only part: if 1000 of 4096 bytes go out, the next pass sends 3096 from
  // offset 1000. A pass that moves nothing must throw, or the loop would repeat the same bytes.
  while (written < len) {
    if (!isOpen()) throw TTransportException(TTransportException::NOT_OPEN, "tray pipe closed");
    OVERLAPPED overlapped{};
    overlapped.hEvent = io_event_.get();
    ::ResetEvent(overlapped.hEvent);
    const BOOL started =
        ::WriteFile(pipe_.get(), buf + written, len - written, nullptr, &overlapped);
    const DWORD bytes = Complete(started, &overlapped);
    if (bytes == 0) {
      close();
      throw TTransportException(TTransportException::UNKNOWN, "tray pipe write stalled");
    }
    written += bytes;
  }
}

}  // namespace trayipc
