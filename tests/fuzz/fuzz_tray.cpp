// The tray wire protocol: framed calls into the call-back server's handler, and the
// tray's replies into the client's parser. The first byte of an input says which side
// reads it (even: the server, odd: the client, with the method in the upper bits).
#include <thrift/Thrift.h>
#include <thrift/transport/TBufferTransports.h>

#include <memory>
#include <string>
#include <vector>

#include "NvTrayClient.h"
#include "NvTrayService.h"
#include "fuzz_driver.h"
#include "trayipc/callback_handler.h"
#include "trayipc/wire_settings.h"

namespace {

using apache::thrift::TException;
using apache::thrift::transport::TMemoryBuffer;
using fuzz::Bytes;

std::shared_ptr<TMemoryBuffer> BufferOf(const Bytes& bytes) {
  auto buffer = std::make_shared<TMemoryBuffer>(static_cast<uint32_t>(bytes.size() + 1));
  if (!bytes.empty()) buffer->write(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  return buffer;
}

Bytes Drain(const std::shared_ptr<TMemoryBuffer>& buffer, char tag) {
  return Bytes(1, tag) + buffer->getBufferAsString();
}

// The replies the installer's client reads: registration, key, stop and ping.
constexpr int kClientReplies = 4;

std::vector<Bytes> MakeSeeds() {
  std::vector<Bytes> seeds;
  auto calls = [&](auto&& send) {
    auto buffer = std::make_shared<TMemoryBuffer>();
    nvtray::NvTrayClientClient client(trayipc::MakeProtocol(buffer));
    send(client);
    seeds.push_back(Drain(buffer, 0));
  };
  nvtray::NvEventInfo event;
  nvtray::NvWndCopyData copy;
  calls([](auto& c) { c.send_SetTrayIcon(3); });
  calls([](auto& c) { c.send_SetTipText("Brightwall"); });
  calls([](auto& c) { c.send_ShowBallon("title", "text", 1, 5000); });
  calls([](auto& c) { c.send_SkinMessageBox("text", "caption", 4); });
  calls([](auto& c) { c.send_SetTrayData("key", "value"); });
  calls([](auto& c) { c.send_GetTrayData("key"); });
  calls([](auto& c) { c.send_AVMessageToCli(std::string(40, '\x01'), 7); });
  calls([](auto& c) { c.send_TestValueClient(5, 7); });
  calls([&](auto& c) { c.send_HipsCreateNotifyWnd(event, 1); });
  calls([](auto& c) { c.send_SetAuthKey(1, 2, 3); });
  calls([](auto& c) { c.send_PostMessage("Class", "Window", 0x400, 1, 2); });
  calls([](auto& c) { c.send_SendMessage("Class", "Window", 0x400, 1, 2, 1000); });
  calls([](auto& c) { c.send_UDiskMessageToCli("body"); });
  calls([&](auto& c) { c.send_PostCopyDataMessage("Class", "Window", 9, 1, copy); });
  calls([](auto& c) { c.send_ScanMessageToCli("body"); });

  auto reply = [&](int method, const char* name, auto&& result) {
    auto buffer = std::make_shared<TMemoryBuffer>();
    auto protocol = trayipc::MakeProtocol(buffer);
    protocol->writeMessageBegin(name, apache::thrift::protocol::T_REPLY, 0);
    result.write(protocol.get());
    protocol->writeMessageEnd();
    seeds.push_back(Drain(buffer, char(method << 1 | 1)));
  };
  nvtray::NvTrayService_RegisterClient_result registered;
  registered.success.i32Accepted = 1;
  registered.__isset.success = true;
  reply(0, "RegisterClient", registered);
  nvtray::NvTrayService_SetAuthKey_result key;
  key.success = 1;
  key.__isset.success = true;
  reply(1, "SetAuthKey", key);
  nvtray::NvTrayService_stopService_result stopped;
  stopped.success = true;
  stopped.__isset.success = true;
  reply(2, "stopService", stopped);
  nvtray::NvTrayService_ping_result pong;
  pong.success = true;
  pong.__isset.success = true;
  reply(3, "ping", pong);
  return seeds;
}

// Thrift's own exceptions are the documented way a bad message ends: the server closes
// that connection, the client session turns them into its failure result. Anything else
// leaves the runner's try block and counts as a crash.
std::string Run(const Bytes& input, const fuzz::Box&) {
  if (input.empty()) return {};
  const unsigned tag = static_cast<unsigned char>(input[0]);
  auto in = BufferOf(input.substr(1));
  auto out = std::make_shared<TMemoryBuffer>();
  auto in_protocol = trayipc::MakeProtocol(in), out_protocol = trayipc::MakeProtocol(out);
  try {
    if (tag % 2 == 0) {
      nvtray::NvTrayClientProcessor processor(std::make_shared<trayipc::NvTraySimpleServerHandler>());
      // Several calls may follow one another on one connection.
      for (int calls = 0; in->available_read() > 0 && calls < 64; ++calls) {
        if (!processor.process(in_protocol, out_protocol, nullptr)) break;
      }
      return {};
    }
    nvtray::NvTrayServiceClient client(in_protocol, out_protocol);
    switch ((tag >> 1) % kClientReplies) {
      case 0: {
        nvtray::NvRegResult result;
        client.recv_RegisterClient(result);
        break;
      }
      case 1: client.recv_SetAuthKey(); break;
      case 2: client.recv_stopService(); break;
      default: client.recv_ping(); break;
    }
  } catch (const TException&) {
  }
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return fuzz::Main(argc, argv, {"tray", nullptr, Run, MakeSeeds});
}
