#include "trayipc/tray_client.h"

#include <thrift/transport/TPipe.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <exception>
#include <memory>
#include <string>

#include "NvTrayService.h"
#include "base/strings.h"
#include "trayipc/pipe_names.h"
#include "trayipc/tray_keys.h"
#include "trayipc/tray_session.h"
#include "trayipc/wire_settings.h"

namespace trayipc {
namespace {

constexpr int kHandleWaitSteps = 10;
constexpr DWORD kHandleWaitStepMs = 200;

struct Client {
  DWORD process_id = ::GetCurrentProcessId();
  std::wstring service_pipe;
  int32_t pipe_handle = 0;
  int32_t client_type = kClientTypeInstaller;
  std::shared_ptr<apache::thrift::transport::TTransport> transport;
  std::unique_ptr<nvtray::NvTrayServiceClient> service;
  bool opened = false;
  bool registration_attempted = false;
  int last_result = kNotOpen;
};

std::unique_ptr<Client> g_client;

// The server reports its first pipe instance within moments of start-up; a session
// that never does is registered with whatever value there is.
int32_t WaitForPipeHandle() {
  for (int step = 0; step < kHandleWaitSteps; ++step) {
    int32_t value = TraySession::PipeHandleValue();
    if (value != 0 && value != -1) return value;
    ::Sleep(kHandleWaitStepMs);
  }
  return TraySession::PipeHandleValue();
}

void BuildOnce(Client* client) {
  if (client->service) return;
  auto pipe = std::make_shared<apache::thrift::transport::TPipe>(
      base::WideToUtf8(FullPipePath(client->service_pipe)));
  client->transport = MakeBufferedTransport(pipe);
  client->service = std::make_unique<nvtray::NvTrayServiceClient>(MakeProtocol(client->transport));
}

bool Open(Client* client) {
  try {
    client->transport->open();
  } catch (const std::exception&) {
    return false;
  }
  client->opened = client->transport->isOpen();
  return client->opened;
}

int Register(Client* client) {
  if (client->process_id == 0) return kNoProcessId;
  BuildOnce(client);
  const std::string callback_pipe = base::WideToUtf8(TraySession::CallbackPipeName());
  if (!Open(client)) return kNotOpen;
  client->registration_attempted = true;
  nvtray::NvRegResult answer;
  try {
    client->service->RegisterClient(answer, callback_pipe, static_cast<int32_t>(client->process_id),
                                    client->pipe_handle, client->client_type);
  } catch (const std::exception&) {
    return kThriftFailure;
  }
  if (answer.i32Accepted == 0) return kRegistrationRefused;
  try {
    client->service->SetAuthKey(static_cast<int32_t>(client->process_id), kTrayClientAuthKey);
  } catch (const std::exception&) {
    // The tray has taken us already; a key it did not confirm changes nothing here.
  }
  return kRegistered;
}

}  // namespace

int TrayClient::Connect() {
  try {
    if (!g_client) g_client = std::make_unique<Client>();
    Client* client = g_client.get();
    if (client->opened && client->transport->isOpen()) return client->last_result;
    client->service_pipe = TrayServicePipeName(WindowsVolumeSerial());
    client->pipe_handle = WaitForPipeHandle();
    client->last_result = Register(client);
    return client->last_result;
  } catch (const std::exception&) {
    return kThriftFailure;
  }
}

void TrayClient::Close() {
  if (!g_client) return;
  if (g_client->registration_attempted && g_client->transport) {
    try {
      g_client->transport->close();
    } catch (const std::exception&) {
      // A tray that is gone already cannot take the last bytes.
    }
  }
  g_client.reset();
}

bool TrayClient::Exists() { return g_client != nullptr; }

bool TrayClient::IsOpen() {
  return g_client && g_client->opened && g_client->transport && g_client->transport->isOpen();
}

nvtray::NvTrayServiceClient* TrayClient::Service() {
  return IsOpen() ? g_client->service.get() : nullptr;
}

}  // namespace trayipc
