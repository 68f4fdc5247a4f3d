/*
 * Builds the buffered transports and binary protocols of the tray connection, as single objects
 * for the calling side and as factories for the serving side. Both sides take buffer size, limits
 * and strictness from the same constants, so the two cannot drift apart here.
 */
#include "trayipc/wire_settings.h"

namespace trayipc {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TBinaryProtocolFactory;
using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TTransport;

namespace {

// The library's factory always uses its default buffer size; ours states the size.
class SizedBufferedTransportFactory : public apache::thrift::transport::TTransportFactory {
 public:
  // Goes through MakeBufferedTransport, so a connection the server accepts gets the same buffers
  // as one the client opens.
  std::shared_ptr<TTransport> getTransport(std::shared_ptr<TTransport> trans) override {
    return MakeBufferedTransport(std::move(trans));
  }
};

}  // namespace

std::shared_ptr<TTransport> MakeBufferedTransport(std::shared_ptr<TTransport> pipe) {
  return std::make_shared<TBufferedTransport>(std::move(pipe), kTransportBufferSize,
                                              kTransportBufferSize);
}

std::shared_ptr<apache::thrift::protocol::TProtocol> MakeProtocol(
    std::shared_ptr<TTransport> transport) {
  // The two limits come before the two flags; arguments in the wrong order would still compile
  // through implicit conversion.
  return std::make_shared<TBinaryProtocol>(std::move(transport), kStringLimit, kContainerLimit,
                                           kStrictRead, kStrictWrite);
}

std::shared_ptr<apache::thrift::protocol::TProtocolFactory> MakeProtocolFactory() {
  return std::make_shared<TBinaryProtocolFactory>(kStringLimit, kContainerLimit, kStrictRead,
                                                  kStrictWrite);
}

std::shared_ptr<apache::thrift::transport::TTransportFactory> MakeBufferedTransportFactory() {
  return std::make_shared<SizedBufferedTransportFactory>();
}

}  // namespace trayipc
