// One connected pipe instance on the serving side, read and written with overlapped
// I/O that a stop event can cut short. A client has a bounded time for each request: one
// that connects and stays silent, or sends a byte now and then, is dropped, so that a few
// such clients cannot hold every worker of the server. The library's own pipe transport can leave a
// worker waiting forever for a read it never started when a client sends a few bytes
// and hangs up, which would let a hostile client use up the call-back server.
#pragma once

#include <thrift/transport/TVirtualTransport.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "base/scoped_handle.h"
#include "trayipc/pipe_io.h"

namespace trayipc {

class PipeConnection : public apache::thrift::transport::TVirtualTransport<PipeConnection> {
 public:
  // Takes over `pipe` (a connected overlapped server end) and a duplicate of `stop`.
  // `request_timeout_ms` (INFINITE: no bound) runs from the connection and from each
  // answer written.
  PipeConnection(base::UniqueFileHandle pipe, HANDLE stop, DWORD request_timeout_ms);

  bool isOpen() const override { return pipe_.valid(); }
  bool peek() override { return isOpen(); }
  void open() override {}
  void close() override { pipe_.reset(); }

  // END_OF_FILE when the client has gone, INTERRUPTED once the server stops, TIMED_OUT
  // when the client took too long.
  uint32_t read(uint8_t* buf, uint32_t len);
  void write(const uint8_t* buf, uint32_t len);

 private:
  // Throws what `outcome` means.
  [[noreturn]] void Fail(PipeIo outcome);
  DWORD Remaining() const;

  base::UniqueFileHandle pipe_;
  base::UniqueKernelHandle stop_;
  base::UniqueKernelHandle io_event_;
  DWORD request_timeout_ms_;
  DWORD exchange_started_;
};

}  // namespace trayipc
