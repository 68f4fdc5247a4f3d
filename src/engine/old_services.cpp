#include "engine/old_services.h"

#include <windows.h>

#include <string>

#include "base/run_log.h"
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

// Waits while the program runs, at most `bound_ms`; the log says so when it outlasts it.
void WaitWhileRunning(const wchar_t* exe_name, DWORD bound_ms, const wchar_t* after) {
  if (!system_info::WaitWhileRunning(system_info::WorkerProcessTable(), exe_name, bound_ms))
    base::LogBoundReached(std::wstring(L"the end of ") + exe_name + L" " + after,
                          std::to_wstring(bound_ms) + L" ms");
}

}  // namespace

void StopOldServices(bool product_installed) {
  system_info::StopAndDeleteService(L"NvService", true);
  DWORD id = 0;
  if (system_info::WorkerProcessTable().Find(L"NvService.exe", &id)) system_info::KillProcess(id);

  // The tray stops the service the proper way; ending it comes only after. When no tray
  // took the request, nothing is stopping it and there is nothing to wait for.
  if (product_installed && trayipc::StopTrayService() == 1)
    WaitWhileRunning(kActiveDefenseExe, kTrayStopWaitMs, L"after the tray was asked to stop it");
  if (!system_info::WorkerProcessTable().Find(kActiveDefenseExe, &id)) return;
  system_info::KillProcess(id);
  WaitWhileRunning(kActiveDefenseExe, kEndWaitMs, L"after it was ended");
}

void StopOldServices() { StopOldServices(data::LangConfig().installed); }

}  // namespace engine
