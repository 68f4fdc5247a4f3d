#include "engine/old_services.h"

#include <windows.h>

#include "base/run_log.h"
#include "data/lang_config.h"
#include "system/process_control.h"
#include "trayipc/tray_requests.h"

namespace engine {
namespace {

const wchar_t kActiveDefenseExe[] = L"NvActiveDefense.exe";

bool IsRunning(const wchar_t* exe_name) {
  return system_info::WorkerProcessTable().Find(exe_name, nullptr);
}

// Polls once a second while the program runs, at most `polls` times.
void WaitWhileRunning(const wchar_t* exe_name, int polls, const wchar_t* after) {
  for (int poll = 0; poll < polls && IsRunning(exe_name); ++poll) ::Sleep(1000);
  if (IsRunning(exe_name))
    base::LogBoundReached(std::wstring(L"the end of ") + exe_name + L" " + after,
                          std::to_wstring(polls) + L" tests 1000 ms apart");
}

}  // namespace

void StopOldServices(bool product_installed) {
  system_info::StopAndDeleteService(L"NvService", true);
  DWORD id = 0;
  if (system_info::WorkerProcessTable().Find(L"NvService.exe", &id)) system_info::KillProcess(id);

  if (product_installed) {
    // The tray stops the service the proper way; ending it comes only after.
    trayipc::StopTrayService();
    WaitWhileRunning(kActiveDefenseExe, 6, L"after the tray was asked to stop it");
  }
  if (!system_info::WorkerProcessTable().Find(kActiveDefenseExe, &id)) return;
  system_info::KillProcess(id);
  WaitWhileRunning(kActiveDefenseExe, 5, L"after it was ended");
}

void StopOldServices() { StopOldServices(data::LangConfig().installed); }

}  // namespace engine
