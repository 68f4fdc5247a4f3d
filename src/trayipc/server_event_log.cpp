/*
 * Prints one line per server event and flushes it at once, so the line shows without delay even
 * when standard output is a pipe or a file.
 */
#include "trayipc/server_event_log.h"

#include <cstdint>
#include <cstdio>

namespace trayipc {
namespace {

void WriteLine(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

}  // namespace

void ServerEventLog::preServe() { WriteLine("preServe()\n"); }

void* ServerEventLog::createContext(std::shared_ptr<apache::thrift::protocol::TProtocol>,
                                    std::shared_ptr<apache::thrift::protocol::TProtocol>) {
  WriteLine("createContext()\n");
  // No per-connection state is kept: the library hands this null back to the other two context
  // calls, so deleteContext has nothing to free.
  return nullptr;
}

void ServerEventLog::deleteContext(void*, std::shared_ptr<apache::thrift::protocol::TProtocol>,
                                   std::shared_ptr<apache::thrift::protocol::TProtocol>) {
  WriteLine("deleteContext()\n");
}

void ServerEventLog::processContext(void* server_context,
                                    std::shared_ptr<apache::thrift::transport::TTransport>) {
  // With the null context this prints 0x0.
  std::printf("processContext(), 0x%x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(server_context)));
  std::fflush(stdout);
}

}  // namespace trayipc
