// The product's tray process, as far as the installer meets it: it serves
// NvTrayService on the tray pipe of this machine and owns the monitor window with the
// notification-area icon. It runs until its window is closed.
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <memory>
#include <thread>

#include "NvTrayService.h"
#include "base/strings.h"
#include "call_record.h"
#include "monitor_window.h"
#include "tray_service_handler.h"
#include "trayipc/pipe_names.h"
#include "trayipc/rpc_server.h"

namespace {

constexpr DWORD kTrayInstances = 10;
constexpr DWORD kTrayBufferSize = 0x100000;
constexpr size_t kTrayWorkers = 4;

int RunMessageLoop() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  tray::CallRecord record(tray::DefaultRecordPath());
  const std::wstring pipe =
      trayipc::FullPipePath(trayipc::TrayServicePipeName(trayipc::WindowsVolumeSerial()));
  record.Write("start pipe=" + base::WideToUtf8(pipe));

  HWND window = tray::CreateMonitorWindow(instance, &record);
  if (!window) {
    record.Write("no window");
    return 1;
  }

  trayipc::RpcServer server;
  std::thread serving([&] {
    trayipc::RpcServerSettings settings;
    settings.pipe_path = pipe;
    settings.max_instances = kTrayInstances;
    settings.buffer_size = kTrayBufferSize;
    settings.workers = kTrayWorkers;
    // A client such as the installer keeps its one connection for the whole of its run,
    // with long quiet spells between its requests.
    settings.request_timeout_ms = INFINITE;
    // Clients can connect once the first pipe instance exists: that is when the
    // record says "serving".
    settings.on_pipe_created = [&record, first = true](HANDLE) mutable {
      if (first) record.Write("serving");
      first = false;
    };
    auto handler = std::make_shared<tray::TrayServiceHandler>(&record);
    if (!server.Serve(std::make_shared<nvtray::NvTrayServiceProcessor>(handler), settings))
      record.Write("serving failed");
  });

  const int result = RunMessageLoop();
  server.Stop();
  serving.join();
  record.Write("exit");
  return result;
}
