// Proves the cross-built libthrift.a is usable: a TThreadPoolServer on a named pipe
// (TPipeServer, ThreadManager) answers one call from a TPipe client, both sides using
// TBufferedTransport + TBinaryProtocol. Built by tools/deps.sh; run under wine when
// available. Exit code 0 on success.
#include <thrift/TProcessor.h>
#include <thrift/concurrency/ThreadFactory.h>
#include <thrift/concurrency/ThreadManager.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TThreadPoolServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TPipe.h>
#include <thrift/transport/TPipeServer.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

using namespace apache::thrift;
using namespace apache::thrift::concurrency;
using namespace apache::thrift::protocol;
using namespace apache::thrift::server;
using namespace apache::thrift::transport;

namespace {

// Answers a message carrying one i32 with the same message carrying that value plus one.
class AddOneProcessor : public TProcessor {
public:
  // Handles one message whose body is a bare i32, with no struct or field headers, so it
  // understands only what call() below sends. Reads must follow the order of the writes there, as
  // the bytes do not describe themselves.
  bool process(std::shared_ptr<TProtocol> in, std::shared_ptr<TProtocol> out, void*) override {
    std::string name;
    TMessageType type;
    int32_t seqid = 0;
    int32_t value = 0;
    in->readMessageBegin(name, type, seqid);
    in->readI32(value);
    in->readMessageEnd();
    in->getTransport()->readEnd();

    // Name and sequence id go back unchanged, as a Thrift reply carries those of its call.
    out->writeMessageBegin(name, T_REPLY, seqid);
    out->writeI32(value + 1);
    out->writeMessageEnd();
    out->getTransport()->writeEnd();
    // The buffered transport holds the reply until it is flushed; without this the client would
    // wait for it in vain.
    out->getTransport()->flush();
    return true;
  }
};

// Sends one request and blocks until the reply is in, then returns its value. Throws when the pipe
// cannot be opened or the exchange fails.
int32_t call(const std::string& pipe, int32_t value) {
  auto socket = std::make_shared<TPipe>(pipe);
  for (int attempt = 0;; ++attempt) {  // the server thread may not listen yet
    try {
      socket->open();
      break;
    } catch (const TTransportException&) {
      // Attempts count from 0 to 50: up to 51 opens with 50 pauses of 100 ms, so about 5 seconds
      // before the last error is passed on.
      if (attempt == 50) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  auto transport = std::make_shared<TBufferedTransport>(socket);
  TBinaryProtocol protocol(transport);
  protocol.writeMessageBegin("addOne", T_CALL, 1);
  protocol.writeI32(value);
  protocol.writeMessageEnd();
  transport->writeEnd();
  transport->flush();

  std::string name;
  TMessageType type;
  int32_t seqid = 0;
  int32_t result = 0;
  protocol.readMessageBegin(name, type, seqid);
  protocol.readI32(result);
  protocol.readMessageEnd();
  transport->close();
  return result;
}

}  // namespace

int main() {
  // The process id keeps two runs at the same time from meeting on one pipe name.
  const std::string pipe = "brightwall-deps-check-" + std::to_string(GetCurrentProcessId());
  try {
    auto threads = ThreadManager::newSimpleThreadManager(2);
    // Set before start(), which needs the factory to create the two workers.
    threads->threadFactory(std::make_shared<ThreadFactory>());
    threads->start();
    TThreadPoolServer server(std::make_shared<AddOneProcessor>(),
                             std::make_shared<TPipeServer>(pipe),
                             std::make_shared<TBufferedTransportFactory>(),
                             std::make_shared<TBinaryProtocolFactory>(), threads);
    // serve() blocks until stop(), so it needs its own thread. The lambda refers to the local
    // server, which therefore has to outlive the join below.
    std::thread serving([&server] { server.serve(); });
    const int32_t answer = call(pipe, 41);
    // Stop comes before join, because the thread ends only when serve() returns. The answer is
    // judged after both, so a wrong value still leaves with the server shut down.
    server.stop();
    serving.join();
    if (answer != 42) {
      std::printf("thrift check: expected 42, got %d\n", static_cast<int>(answer));
      return 1;
    }
  } catch (const std::exception& e) {
    std::printf("thrift check: %s\n", e.what());
    return 1;
  }
  std::printf("ok: thrift named-pipe round trip\n");
  return 0;
}
