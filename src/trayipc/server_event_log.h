// The call-back server's event handler: one line on standard output per server event,
// for whoever watches the installer from a console.
#pragma once

#include <thrift/server/TServer.h>

#include <memory>

namespace trayipc {

class ServerEventLog : public apache::thrift::server::TServerEventHandler {
 public:
  void preServe() override;
  void* createContext(std::shared_ptr<apache::thrift::protocol::TProtocol> input,
                      std::shared_ptr<apache::thrift::protocol::TProtocol> output) override;
  void deleteContext(void* server_context,
                     std::shared_ptr<apache::thrift::protocol::TProtocol> input,
                     std::shared_ptr<apache::thrift::protocol::TProtocol> output) override;
  void processContext(void* server_context,
                      std::shared_ptr<apache::thrift::transport::TTransport> transport) override;
};

}  // namespace trayipc
