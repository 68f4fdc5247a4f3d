#include "engine/old_services.h"

#include <windows.h>

#include "data/lang_config.h"
#include "system/process_control.h"
#include "system/process_wait.h"
#include "trayipc/tray_requests.h"

namespace engine {
namespace {

const wchar_t kActiveDefenseExe[] = L"NvActiveDefense.exe";

// How long active defense gets to go after the tray's stop, and after it was ended.
constexpr DWORD kTrayStopWaitMs = 6000;
constexpr DWORD kEndWaitMs = 5000;

}  // namespace

void StopOldServices(bool product_installed) {
  system_info::StopAndDeleteService(L"NvService", true);
  DWORD id = 0;
  if (system_info::WorkerProcessTable().Find(L"NvService.exe", &id)) system_info::KillProcess(id);

  // The tray stops the service the proper way; ending it comes only after. When no tray
  // took the request, nothing is stopping it and there is nothing to wait for.
  if (product_installed && trayipc::StopTrayService() == 1)
    system_info::WaitWhileRunning(system_info::WorkerProcessTable(), kActiveDefenseExe,
                                  kTrayStopWaitMs);
  if (!system_info::WorkerProcessTable().Find(kActiveDefenseExe, &id)) return;
  system_info::KillProcess(id);
  system_info::WaitWhileRunning(system_info::WorkerProcessTable(), kActiveDefenseExe, kEndWaitMs);
}

void StopOldServices() { StopOldServices(data::LangConfig().installed); }

}  // namespace engine
