// How both ends of the tray protocol frame their messages: binary protocol writing
// strict headers and accepting old ones, over 512-byte buffered transports.
#pragma once

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include <cstdint>
#include <memory>

namespace trayipc {

constexpr uint32_t kTransportBufferSize = 512;
constexpr bool kStrictRead = false;
constexpr bool kStrictWrite = true;

// Bounds on what one message may make the reader allocate: far above anything the
// suite sends, far below what would exhaust a 32-bit process when a hostile peer
// announces a two-gigabyte string or a list of millions of entries.
constexpr int32_t kStringLimit = 16 * 1024 * 1024;
constexpr int32_t kContainerLimit = 1024 * 1024;

// Registered clients are of this type.
constexpr int32_t kClientTypeInstaller = 1;

// The buffered transport both ends put over a pipe.
std::shared_ptr<apache::thrift::transport::TTransport> MakeBufferedTransport(
    std::shared_ptr<apache::thrift::transport::TTransport> pipe);
// A protocol over an existing (buffered) transport, for the calling side.
std::shared_ptr<apache::thrift::protocol::TProtocol> MakeProtocol(
    std::shared_ptr<apache::thrift::transport::TTransport> transport);
// The same settings as factories, for the serving side.
std::shared_ptr<apache::thrift::protocol::TProtocolFactory> MakeProtocolFactory();
std::shared_ptr<apache::thrift::transport::TTransportFactory> MakeBufferedTransportFactory();

}  // namespace trayipc
