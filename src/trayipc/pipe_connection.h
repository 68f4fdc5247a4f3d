// One connected pipe instance on the serving side, read and written with overlapped
// I/O that a stop event can cut short. The library's own pipe transport can leave a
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

namespace trayipc {

class PipeConnection : public apache::thrift::transport::TVirtualTransport<PipeConnection> {
 public:
  // Takes over `pipe` (a connected overlapped server end) and a duplicate of `stop`.
  PipeConnection(base::UniqueFileHandle pipe, HANDLE stop);

  bool isOpen() const override { return pipe_.valid(); }
  bool peek() override { return isOpen(); }
  void open() override {}
  void close() override { pipe_.reset(); }

  // END_OF_FILE when the client has gone, INTERRUPTED once the server stops.
  uint32_t read(uint8_t* buf, uint32_t len);
  void write(const uint8_t* buf, uint32_t len);

 private:
  // Runs one overlapped call to its end; the bytes it moved.
  DWORD Complete(BOOL started, OVERLAPPED* overlapped);

  base::UniqueFileHandle pipe_;
  base::UniqueKernelHandle stop_;
  base::UniqueKernelHandle io_event_;
};

}  // namespace trayipc
