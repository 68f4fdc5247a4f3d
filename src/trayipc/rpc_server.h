// A thread-pool Thrift server on one of our named pipes, built from its parts and run
// on the caller's thread until Stop. Both the installer's call-back server and the
// product's tray serve this way.
#pragma once

#include <thrift/TProcessor.h>
#include <thrift/server/TServer.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace apache {
namespace thrift {
namespace server {
class TThreadPoolServer;
}
}  // namespace thrift
}  // namespace apache

namespace trayipc {

struct RpcServerSettings {
  std::wstring pipe_path;
  DWORD max_instances = 10;
  DWORD buffer_size = 0x100000;
  size_t workers = 4;
  // How long a client has for each request before it is dropped (INFINITE: no bound).
  DWORD request_timeout_ms = INFINITE;
  // Told the handle of each pipe instance before the server waits on it.
  std::function<void(HANDLE)> on_pipe_created;
  std::shared_ptr<apache::thrift::server::TServerEventHandler> event_handler;
};

class RpcServer {
 public:
  // Serves until Stop. False when the server could not be built or its pipe could not
  // be served; no exception leaves.
  bool Serve(std::shared_ptr<apache::thrift::TProcessor> processor,
             const RpcServerSettings& settings);
  // From any thread. A Stop that comes before Serve makes Serve return at once.
  void Stop();

 private:
  std::mutex mutex_;
  bool stop_requested_ = false;
  std::shared_ptr<apache::thrift::server::TThreadPoolServer> server_;
};

}  // namespace trayipc
