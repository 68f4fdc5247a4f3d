#include "trayipc/tray_session.h"

#include <process.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <exception>
#include <memory>
#include <new>

#include <thrift/TOutput.h>

#include "NvTrayClient.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "trayipc/callback_handler.h"
#include "trayipc/pipe_names.h"
#include "trayipc/rpc_server.h"
#include "trayipc/server_event_log.h"

namespace trayipc {
namespace {

constexpr DWORD kCallbackInstances = 10;
constexpr DWORD kCallbackBufferSize = 0x100000;
constexpr size_t kCallbackWorkers = 4;
constexpr DWORD kStopWaitMs = 5000;

struct Session {
  std::wstring pipe_name;
  base::UniqueKernelHandle server_thread;
  std::unique_ptr<RpcServer> server;
};

// Process-wide, as the tray knows this process by one call-back pipe.
Session* g_session = nullptr;
bool g_prepared = false;
bool g_stopped = false;
// Written by the server thread, polled by the thread that registers.
std::atomic<int32_t> g_pipe_handle{0};

int32_t HandleValue(HANDLE handle) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(handle));
}

unsigned __stdcall ServeCallbacks(void* parameter) {
  Session* session = static_cast<Session*>(parameter);
  try {
    RpcServerSettings settings;
    settings.pipe_path = session->pipe_name;
    settings.max_instances = kCallbackInstances;
    settings.buffer_size = kCallbackBufferSize;
    settings.workers = kCallbackWorkers;
    settings.request_timeout_ms = kCallbackRequestTimeoutMs;
    settings.on_pipe_created = [](HANDLE pipe) { g_pipe_handle.store(HandleValue(pipe)); };
    settings.event_handler = std::make_shared<ServerEventLog>();
    auto handler = std::make_shared<NvTraySimpleServerHandler>();
    session->server->Serve(std::make_shared<nvtray::NvTrayClientProcessor>(handler), settings);
  } catch (const std::exception&) {
    // Without a call-back server the tray refuses us; the install goes on regardless.
  }
  return 0;
}

}  // namespace

namespace {

// The library's own diagnostics (a missing tray, a refused pipe) are expected events here
// and go nowhere: the installer keeps no log.
void DiscardLibraryOutput(const char*) {}

}  // namespace

int TraySession::Prepare() {
  if (g_prepared) return 1;
  apache::thrift::GlobalOutput.setOutputFunction(&DiscardLibraryOutput);
  Session* session = new (std::nothrow) Session;
  if (!session) return -1;
  try {
    session->pipe_name = CallbackPipePath(::GetCurrentProcessId(), WindowsVolumeSerial());
  } catch (const std::bad_alloc&) {
    delete session;
    return -1;
  }
  g_session = session;
  g_pipe_handle.store(0);
  g_prepared = true;
  g_stopped = false;
  return 1;
}

void TraySession::Start() {
  if (!g_prepared || g_session->server_thread) return;
  try {
    g_session->server = std::make_unique<RpcServer>();
  } catch (const std::bad_alloc&) {
    return;
  }
  g_session->server_thread.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &ServeCallbacks, g_session, 0, nullptr)));
}

void TraySession::Stop() {
  if (!g_prepared || !g_session->server_thread) return;
  g_session->server->Stop();
  if (::WaitForSingleObject(g_session->server_thread.get(), kStopWaitMs) == WAIT_TIMEOUT) {
    base::LogBoundReached(L"the end of the call-back server; its thread is ended",
                          std::to_wstring(kStopWaitMs) + L" ms");
    ::TerminateThread(g_session->server_thread.get(), 1);
    // The ended thread may have left the server's objects in any state: they are
    // abandoned rather than destroyed.
    (void)g_session->server.release();
  }
  g_session->server_thread.reset();
  g_session->server.reset();
}

bool TraySession::Release() {
  if (!g_prepared || g_stopped) return false;
  Stop();
  delete g_session;
  g_session = nullptr;
  g_prepared = false;
  g_stopped = true;
  return true;
}

std::wstring TraySession::CallbackPipeName() {
  return g_prepared ? g_session->pipe_name : std::wstring();
}

int32_t TraySession::PipeHandleValue() { return g_pipe_handle.load(); }

bool TraySession::ServerThreadRunning() {
  return g_prepared && g_session->server_thread &&
         ::WaitForSingleObject(g_session->server_thread.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace trayipc
