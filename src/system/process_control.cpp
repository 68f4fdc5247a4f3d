#include "system/process_control.h"

#include <tlhelp32.h>

#include <cstdio>

#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/strings.h"

namespace system_info {

bool ProcessTable::Find(const std::wstring& exe_name, DWORD* process_id) {
  std::lock_guard<std::mutex> hold(lock_);
  base::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot) {
    ids_.clear();
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
      // A process caught while it starts or ends may have no image name yet: it is no
      // program of any name.
      std::wstring name = base::ToLower(base::TrimWhite(entry.szExeFile));
      if (!name.empty()) ids_[name] = entry.th32ProcessID;
    }
  }
  auto found = ids_.find(base::ToLower(exe_name));
  if (found == ids_.end()) return false;
  if (process_id) *process_id = found->second;
  return true;
}

ProcessTable& WorkerProcessTable() {
  static ProcessTable table;
  return table;
}

ProcessTable& ScriptProcessTable() {
  static ProcessTable table;
  return table;
}

bool FindProcess(const std::wstring& exe_name, DWORD* process_id, bool /*refresh*/) {
  return ScriptProcessTable().Find(exe_name, process_id);
}

bool KillProcess(DWORD process_id) {
  base::UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, process_id));
  if (!process) return false;
  return ::TerminateProcess(process.get(), 0) != FALSE;
}

void StopAndDeleteService(const std::wstring& service_name, bool stop_first,
                          int stop_pending_polls) {
  base::UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return;
  base::UniqueServiceHandle service(::OpenServiceW(manager.get(), service_name.c_str(),
                                                   DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!service) return;
  SERVICE_STATUS status{};
  if (stop_first && ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
    std::printf("Stopping %ls.\n", service_name.c_str());
    std::fflush(stdout);
    ::Sleep(1000);
    // A service that never leaves stop-pending must not hold the installation: after
    // the bound it is deleted anyway and goes when it finally stops.
    bool pending = true;
    for (int poll = 0; poll < stop_pending_polls && pending; ++poll) {
      pending = ::QueryServiceStatus(service.get(), &status) &&
                status.dwCurrentState == SERVICE_STOP_PENDING;
      if (pending) ::Sleep(1000);
    }
    if (pending && ::QueryServiceStatus(service.get(), &status) &&
        status.dwCurrentState == SERVICE_STOP_PENDING)
      base::LogBoundReached(L"the stop of service " + service_name + L"; it is deleted anyway",
                            std::to_wstring(stop_pending_polls + 1) + L" s");
  }
  ::DeleteService(service.get());
}

}  // namespace system_info
