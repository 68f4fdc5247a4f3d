// The installer's end of the tray pipe: overlapped I/O with a deadline on every call, so
// that a tray which takes the connection and then never answers (or answers a byte at a
// time) cannot hold up the install. The library's own pipe client bounds only the wait
// for a free pipe instance.
#pragma once

#include <thrift/transport/TVirtualTransport.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>

#include "base/scoped_handle.h"
#include "trayipc/pipe_io.h"

namespace trayipc {

class PipeClientTransport
    : public apache::thrift::transport::TVirtualTransport<PipeClientTransport> {
 public:
  // `call_timeout_ms` bounds one call: the request's writes and the reply's reads together.
  PipeClientTransport(std::wstring pipe_path, DWORD connect_timeout_ms, DWORD call_timeout_ms);

  bool isOpen() const override { return pipe_.valid(); }
  bool peek() override { return isOpen(); }
  // NOT_OPEN when no instance could be had within the connect bound. The server cannot
  // act with this process's rights: it may only identify the caller.
  void open() override;
  void close() override { pipe_.reset(); }

  // TIMED_OUT when the call's deadline passes (the connection is then closed: a late reply
  // would be read as the answer to the next call); END_OF_FILE when the server has gone.
  uint32_t read(uint8_t* buf, uint32_t len);
  void write(const uint8_t* buf, uint32_t len);

  // The open connection's pipe handle, for asking who serves it.
  HANDLE handle() const { return pipe_.get(); }

 private:
  // A write that follows a read (or comes first) starts a new call and its deadline.
  void StartCallIfNew();
  // Closes the connection and throws what `outcome` means.
  [[noreturn]] void Fail(PipeIo outcome);

  std::wstring pipe_path_;
  DWORD connect_timeout_ms_;
  DWORD call_timeout_ms_;
  base::UniqueFileHandle pipe_;
  base::UniqueKernelHandle io_event_;
  // Milliseconds left of the current call's bound (tick arithmetic wraps safely).
  DWORD Remaining() const;

  bool reading_ = true;
  DWORD call_started_ = 0;
};

}  // namespace trayipc
