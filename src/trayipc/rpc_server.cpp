/*
 * Builds a Thrift thread-pool server from the given settings and runs it on the calling thread
 * until another thread ends it. Serve and Stop meet through mutex_, which guards stop_requested_
 * and server_. The flag is never cleared, so after Stop a later Serve on the same object returns
 * true without serving.
 */
#include "trayipc/rpc_server.h"

#include <thrift/concurrency/ThreadFactory.h>
#include <thrift/concurrency/ThreadManager.h>
#include <thrift/server/TThreadPoolServer.h>

#include <exception>

#include "trayipc/pipe_server_transport.h"
#include "trayipc/wire_settings.h"

namespace trayipc {

using apache::thrift::concurrency::ThreadFactory;
using apache::thrift::concurrency::ThreadManager;
using apache::thrift::server::TThreadPoolServer;

bool RpcServer::Serve(std::shared_ptr<apache::thrift::TProcessor> processor,
                      const RpcServerSettings& settings) {
  std::shared_ptr<TThreadPoolServer> server;
  try {
    auto transport = std::make_shared<PipeServerTransport>(
        settings.pipe_path, settings.max_instances, settings.buffer_size, settings.request_timeout_ms,
        settings.on_pipe_created);
    std::shared_ptr<ThreadManager> threads =
        ThreadManager::newSimpleThreadManager(settings.workers);
    // Set before start(), which creates the workers with it.
    threads->threadFactory(std::make_shared<ThreadFactory>());
    threads->start();
    server = std::make_shared<TThreadPoolServer>(std::move(processor), transport,
                                                 MakeBufferedTransportFactory(),
                                                 MakeProtocolFactory(), threads);
    if (settings.event_handler) server->setServerEventHandler(settings.event_handler);
    {
      // Checking the flag and publishing the server are one step under the lock: a Stop either
      // came first and is seen here, or comes later and finds server_.
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_requested_) return true;
      server_ = server;
    }
    server->serve();
  } catch (const std::exception&) {
    // The library reports through exceptions; the installer only needs to know that
    // the server is gone.
    std::lock_guard<std::mutex> lock(mutex_);
    server_.reset();
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  server_.reset();
  return true;
}

void RpcServer::Stop() {
  std::shared_ptr<TThreadPoolServer> server;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_requested_ = true;
    // The copy keeps the server alive if Serve drops server_ meanwhile, and lets stop() run
    // without the lock that Serve needs to finish.
    server = server_;
  }
  if (!server) return;
  try {
    server->stop();
  } catch (const std::exception&) {
  }
}

}  // namespace trayipc
