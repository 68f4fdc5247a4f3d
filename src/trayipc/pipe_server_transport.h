// A named-pipe server transport for the tray protocol. Unlike the library's own pipe
// server it creates message-type pipes that refuse remote clients and carry our access
// rule, and it tells its owner the handle of every pipe instance before it waits on it
// for a client (the tray is told that value at registration). Its first instance must
// create the pipe: a pipe of that name made by another program beforehand makes listen
// fail rather than serve beside it. After that one instance of ours always exists, so the
// name never comes free for another program while we serve.
#pragma once

#include <thrift/transport/TServerTransport.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <functional>
#include <memory>
#include <string>

#include "base/scoped_handle.h"
#include "trayipc/pipe_security.h"

namespace trayipc {

class PipeServerTransport : public apache::thrift::transport::TServerTransport {
 public:
  using PipeCreated = std::function<void(HANDLE)>;

  // `request_timeout_ms` is each connection's bound on a client's request.
  PipeServerTransport(std::wstring pipe_path, DWORD max_instances, DWORD buffer_size,
                      DWORD request_timeout_ms, PipeCreated on_pipe_created);
  ~PipeServerTransport() override;

  bool isOpen() const override;
  // NOT_OPEN when the pipe exists already or cannot be created.
  void listen() override;
  // Wakes a waiting accept, which then reports INTERRUPTED; stays in force afterwards.
  void interrupt() override;
  // Ends every connection's pending read or write, so that no worker stays blocked.
  void interruptChildren() override;
  void close() override;

 protected:
  std::shared_ptr<apache::thrift::transport::TTransport> acceptImpl() override;

 private:
  // `first`: the instance that creates the pipe.
  base::UniqueFileHandle CreateInstance(bool first);
  // Tells the owner about a new instance (none: nothing); hands it back.
  base::UniqueFileHandle Report(base::UniqueFileHandle pipe);
  bool WaitForConnection(HANDLE pipe);

  std::wstring pipe_path_;
  DWORD max_instances_;
  DWORD buffer_size_;
  DWORD request_timeout_ms_;
  PipeCreated on_pipe_created_;
  PipeSecurity security_;
  base::UniqueKernelHandle stop_event_;
  base::UniqueKernelHandle connect_event_;
  // The next instance to wait on, made before the last one was handed to a worker.
  base::UniqueFileHandle next_;
  bool listening_ = false;
};

}  // namespace trayipc
