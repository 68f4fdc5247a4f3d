#include "trayipc/tray_client.h"

#include <thrift/transport/TTransportException.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "NvTrayService.h"
#include "base/run_log.h"
#include "base/strings.h"
#include "trayipc/pipe_client.h"
#include "trayipc/pipe_names.h"
#include "trayipc/pipe_server_identity.h"
#include "trayipc/tray_keys.h"
#include "trayipc/tray_session.h"
#include "trayipc/wire_settings.h"

namespace trayipc {
namespace {

using apache::thrift::transport::TTransportException;

constexpr int kHandleWaitSteps = 10;
constexpr DWORD kHandleWaitStepMs = 200;
constexpr int kCalled = 1;

struct Client {
  // Held for the whole of a connect or a call.
  std::timed_mutex use;
  DWORD process_id = ::GetCurrentProcessId();
  std::wstring service_pipe;
  int32_t pipe_handle = 0;
  int32_t client_type = kClientTypeInstaller;
  std::shared_ptr<PipeClientTransport> pipe;
  std::shared_ptr<apache::thrift::transport::TTransport> transport;
  std::unique_ptr<nvtray::NvTrayServiceClient> service;
  bool opened = false;
  bool registration_attempted = false;
  // A call ran out of time: the tray is hung, and waiting on it again would only delay
  // the install once more.
  bool unresponsive = false;
  // Torn down: a request that was waiting for its turn finds nothing to use.
  bool closed = false;
  int last_result = kNotOpen;
};

std::mutex g_slot;  // guards the two below
std::shared_ptr<Client> g_client;
TrayServerCheck g_server_check;

std::shared_ptr<Client> TheClient() {
  std::lock_guard<std::mutex> lock(g_slot);
  if (!g_client) g_client = std::make_shared<Client>();
  return g_client;
}

bool IsOpenLocked(const Client& client) {
  return !client.closed && client.opened && client.transport && client.transport->isOpen();
}

// The server reports its first pipe instance within moments of start-up; a session
// that never does is registered with whatever value there is.
int32_t WaitForPipeHandle() {
  for (int step = 0; step < kHandleWaitSteps; ++step) {
    int32_t value = TraySession::PipeHandleValue();
    if (value != 0 && value != -1) return value;
    ::Sleep(kHandleWaitStepMs);
  }
  base::LogBoundReached(L"the call-back server's first pipe; registered without it",
                        std::to_wstring(kHandleWaitSteps * kHandleWaitStepMs) + L" ms");
  return TraySession::PipeHandleValue();
}

void BuildOnce(Client* client) {
  if (client->service) return;
  client->pipe = std::make_shared<PipeClientTransport>(FullPipePath(client->service_pipe),
                                                       kTrayConnectTimeoutMs, kTrayCallTimeoutMs);
  client->transport = MakeBufferedTransport(client->pipe);
  client->service = std::make_unique<nvtray::NvTrayServiceClient>(MakeProtocol(client->transport));
}

void NoteFailure(Client* client, const TTransportException& e) {
  if (e.getType() != TTransportException::TIMED_OUT) return;
  client->unresponsive = true;
  base::LogBoundReached(L"the tray's answer; the tray is not called again",
                        std::to_wstring(kTrayCallTimeoutMs) + L" ms");
}

// Whoever created the pipe first owns its name; only the product's tray is told who we
// are and what our key is.
bool ServedByTheTray(Client* client) {
  const std::wstring server = PipeServerImage(client->pipe->handle());
  TrayServerCheck check;
  {
    std::lock_guard<std::mutex> lock(g_slot);
    check = g_server_check;
  }
  if (!server.empty() && check && check(server)) return true;
  base::Log(L"tray pipe served by \"" + server + L"\", not the product's tray: nothing sent");
  return false;
}

// kRegistered when open and trusted, kNotOpen or kTrayNotTrusted otherwise.
int Open(Client* client) {
  try {
    client->transport->open();
  } catch (const std::exception&) {
    return kNotOpen;
  }
  if (!ServedByTheTray(client)) {
    client->transport->close();
    return kTrayNotTrusted;
  }
  client->opened = client->transport->isOpen();
  return client->opened ? kRegistered : kNotOpen;
}

int Register(Client* client) {
  if (client->process_id == 0) return kNoProcessId;
  BuildOnce(client);
  const std::string callback_pipe = base::WideToUtf8(TraySession::CallbackPipeName());
  const int opened = Open(client);
  if (opened != kRegistered) return opened;
  client->registration_attempted = true;
  nvtray::NvRegResult answer;
  try {
    client->service->RegisterClient(answer, callback_pipe, static_cast<int32_t>(client->process_id),
                                    client->pipe_handle, client->client_type);
  } catch (const TTransportException& e) {
    NoteFailure(client, e);
    return kThriftFailure;
  } catch (const std::exception&) {
    return kThriftFailure;
  }
  if (answer.i32Accepted == 0) return kRegistrationRefused;
  try {
    client->service->SetAuthKey(static_cast<int32_t>(client->process_id), kTrayClientAuthKey);
  } catch (const TTransportException& e) {
    // The tray has taken us already; a key it did not confirm changes nothing here.
    NoteFailure(client, e);
  } catch (const std::exception&) {
  }
  return kRegistered;
}

int ConnectLocked(Client* client) {
  if (client->closed || client->unresponsive) return kNotOpen;
  if (IsOpenLocked(*client)) return client->last_result;
  client->service_pipe = TrayServicePipeName(WindowsVolumeSerial());
  client->pipe_handle = WaitForPipeHandle();
  client->last_result = Register(client);
  return client->last_result;
}

}  // namespace

void TrayClient::SetServerCheck(TrayServerCheck check) {
  std::lock_guard<std::mutex> lock(g_slot);
  g_server_check = std::move(check);
}

int TrayClient::Connect() {
  try {
    std::shared_ptr<Client> client = TheClient();
    std::lock_guard<std::timed_mutex> use(client->use);
    return ConnectLocked(client.get());
  } catch (const std::exception&) {
    return kThriftFailure;
  }
}

int TrayClient::Call(const std::function<void(nvtray::NvTrayServiceClient&)>& call) {
  try {
    std::shared_ptr<Client> client = TheClient();
    std::lock_guard<std::timed_mutex> use(client->use);
    ConnectLocked(client.get());
    if (!IsOpenLocked(*client)) return kNotOpen;
    try {
      call(*client->service);
    } catch (const TTransportException& e) {
      NoteFailure(client.get(), e);
      return kThriftFailure;
    }
    return kCalled;
  } catch (const std::exception&) {
    return kThriftFailure;
  }
}

void TrayClient::Close() {
  std::shared_ptr<Client> client;
  {
    std::lock_guard<std::mutex> lock(g_slot);
    client = std::move(g_client);
  }
  if (!client) return;
  // A request still under way ends within its call bound; one that does not is left
  // with the client, which goes when that request lets go of it.
  std::unique_lock<std::timed_mutex> use(client->use, std::defer_lock);
  if (!use.try_lock_for(std::chrono::milliseconds(kTrayConnectTimeoutMs + kTrayCallTimeoutMs))) {
    base::LogBoundReached(L"the tray request under way; the client is left to it",
                          std::to_wstring(kTrayConnectTimeoutMs + kTrayCallTimeoutMs) + L" ms");
    return;
  }
  client->closed = true;
  if (client->registration_attempted && client->transport) {
    try {
      client->transport->close();
    } catch (const std::exception&) {
      // A tray that is gone already cannot take the last bytes.
    }
  }
}

bool TrayClient::Exists() {
  std::lock_guard<std::mutex> lock(g_slot);
  return g_client != nullptr;
}

bool TrayClient::IsOpen() {
  std::shared_ptr<Client> client;
  {
    std::lock_guard<std::mutex> lock(g_slot);
    client = g_client;
  }
  if (!client) return false;
  std::unique_lock<std::timed_mutex> use(client->use, std::try_to_lock);
  return use.owns_lock() && IsOpenLocked(*client);
}

}  // namespace trayipc
