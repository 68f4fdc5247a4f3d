#include "trayipc/pipe_server_transport.h"

#include <thrift/transport/TTransportException.h>

#include "base/system_features.h"
#include "trayipc/pipe_connection.h"

namespace trayipc {

using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace {

constexpr DWORD kBusyRetryMs = 100;

TTransportException Interrupted() {
  return TTransportException(TTransportException::INTERRUPTED, "pipe server stopped");
}

}  // namespace

PipeServerTransport::PipeServerTransport(std::wstring pipe_path, DWORD max_instances,
                                         DWORD buffer_size, DWORD request_timeout_ms,
                                         PipeCreated on_pipe_created)
    : pipe_path_(std::move(pipe_path)),
      max_instances_(max_instances),
      buffer_size_(buffer_size),
      request_timeout_ms_(request_timeout_ms),
      on_pipe_created_(std::move(on_pipe_created)),
      stop_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      connect_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

PipeServerTransport::~PipeServerTransport() = default;

bool PipeServerTransport::isOpen() const {
  return listening_ && ::WaitForSingleObject(stop_event_.get(), 0) != WAIT_OBJECT_0;
}

void PipeServerTransport::listen() {
  if (!stop_event_ || !connect_event_ || !security_.attributes())
    throw TTransportException(TTransportException::NOT_OPEN, "pipe server cannot be set up");
  next_ = CreateInstance(true);
  // Windows refuses a first instance of an existing pipe; Wine joins it instead, so the
  // count of instances says whether anyone else was there before us.
  DWORD instances = 0;
  if (next_ && (!::GetNamedPipeHandleStateW(next_.get(), nullptr, &instances, nullptr, nullptr,
                                            nullptr, 0) ||
                instances != 1))
    next_.reset();
  if (!next_)
    throw TTransportException(TTransportException::NOT_OPEN, "pipe exists already or cannot be made");
  next_ = Report(std::move(next_));
  listening_ = true;
}

void PipeServerTransport::interrupt() { ::SetEvent(stop_event_.get()); }

// Connections wait on the same stop event as accept does.
void PipeServerTransport::interruptChildren() { ::SetEvent(stop_event_.get()); }

base::UniqueFileHandle PipeServerTransport::Report(base::UniqueFileHandle pipe) {
  if (pipe && on_pipe_created_) on_pipe_created_(pipe.get());
  return pipe;
}

void PipeServerTransport::close() {
  listening_ = false;
  next_.reset();
}

base::UniqueFileHandle PipeServerTransport::CreateInstance(bool first) {
  // Message-type pipes, read as byte streams on both ends: a read buffer smaller than
  // a message would otherwise fail with ERROR_MORE_DATA inside the library.
  const DWORD mode = PIPE_TYPE_MESSAGE | PIPE_READMODE_BYTE | PIPE_WAIT;
  const DWORD open_mode =
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  auto create = [&](DWORD extra_mode) {
    return base::UniqueFileHandle(
        ::CreateNamedPipeW(pipe_path_.c_str(), open_mode, mode | extra_mode, max_instances_,
                           buffer_size_, buffer_size_, 0, security_.attributes()));
  };
  base::UniqueFileHandle pipe;
  if (base::IsFeatureMissing("PIPE_REJECT_REMOTE_CLIENTS"))
    ::SetLastError(ERROR_INVALID_PARAMETER);
  else
    pipe = create(PIPE_REJECT_REMOTE_CLIENTS);
  // Windows XP does not know the flag; the network-deny entry of the DACL remains.
  if (!pipe && ::GetLastError() == ERROR_INVALID_PARAMETER) pipe = create(0);
  return pipe;
}

bool PipeServerTransport::WaitForConnection(HANDLE pipe) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = connect_event_.get();
  ::ResetEvent(overlapped.hEvent);
  if (::ConnectNamedPipe(pipe, &overlapped)) return true;
  const DWORD error = ::GetLastError();
  if (error == ERROR_PIPE_CONNECTED) return true;
  if (error != ERROR_IO_PENDING) return false;

  HANDLE waits[2] = {overlapped.hEvent, stop_event_.get()};
  DWORD bytes = 0;
  if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0)
    return ::GetOverlappedResult(pipe, &overlapped, &bytes, FALSE) != FALSE;
  // Stopping: the pending connect must be finished before the OVERLAPPED goes away.
  ::CancelIo(pipe);
  ::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
  return false;
}

std::shared_ptr<TTransport> PipeServerTransport::acceptImpl() {
  if (!listening_) throw TTransportException(TTransportException::NOT_OPEN, "not listening");
  for (;;) {
    if (::WaitForSingleObject(stop_event_.get(), 0) == WAIT_OBJECT_0) throw Interrupted();
    base::UniqueFileHandle pipe = next_ ? std::move(next_) : Report(CreateInstance(false));
    if (!pipe) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_PIPE_BUSY)
        throw TTransportException(TTransportException::NOT_OPEN, "CreateNamedPipe failed");
      // Every instance is in use: try again when one may have been freed.
      if (::WaitForSingleObject(stop_event_.get(), kBusyRetryMs) == WAIT_OBJECT_0)
        throw Interrupted();
      continue;
    }
    const bool connected = WaitForConnection(pipe.get());
    if (::WaitForSingleObject(stop_event_.get(), 0) == WAIT_OBJECT_0) throw Interrupted();
    // Made while this instance still holds the name. Every instance may be in use; the
    // next accept then waits for one to come free.
    next_ = Report(CreateInstance(false));
    // A client that left before it was taken in is simply forgotten.
    if (!connected)
      throw TTransportException(TTransportException::CLIENT_DISCONNECT, "client left");
    try {
      return std::make_shared<PipeConnection>(std::move(pipe), stop_event_.get(),
                                              request_timeout_ms_);
    } catch (const TTransportException& e) {
      throw TTransportException(TTransportException::CLIENT_DISCONNECT, e.what());
    }
  }
}

}  // namespace trayipc
