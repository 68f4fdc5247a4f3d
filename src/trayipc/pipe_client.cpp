#include "trayipc/pipe_client.h"

#include <thrift/transport/TTransportException.h>

#include "trayipc/pipe_io.h"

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

void PipeClientTransport::Fail(PipeIo outcome) {
  // A late reply would be read as the answer to the next call: the connection goes.
  close();
  switch (outcome) {
    case PipeIo::kPeerGone:
      throw TTransportException(TTransportException::END_OF_FILE, "tray gone");
    case PipeIo::kTimedOut:
    case PipeIo::kInterrupted:
      throw TTransportException(TTransportException::TIMED_OUT, "tray did not answer in time");
    case PipeIo::kStalled:
      throw TTransportException(TTransportException::UNKNOWN, "tray pipe write stalled");
    default:
      throw TTransportException(TTransportException::UNKNOWN, "tray pipe I/O failed");
  }
}

uint32_t PipeClientTransport::read(uint8_t* buf, uint32_t len) {
  if (!isOpen()) throw TTransportException(TTransportException::NOT_OPEN, "tray pipe closed");
  reading_ = true;
  const PipeIoResult got = ReadPipe(pipe_.get(), io_event_.get(), nullptr, Remaining(), buf, len);
  if (got.outcome != PipeIo::kDone) Fail(got.outcome);
  if (got.bytes == 0 && len > 0) Fail(PipeIo::kPeerGone);
  return got.bytes;
}

void PipeClientTransport::write(const uint8_t* buf, uint32_t len) {
  StartCallIfNew();
  if (!isOpen()) throw TTransportException(TTransportException::NOT_OPEN, "tray pipe closed");
  const PipeIoResult sent = WritePipe(pipe_.get(), io_event_.get(), nullptr,
                                      [this] { return Remaining(); }, buf, len);
  if (sent.outcome != PipeIo::kDone) Fail(sent.outcome);
}

}  // namespace trayipc
