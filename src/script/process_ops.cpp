#include "script/process_ops.h"

#include <tlhelp32.h>

#include <map>

#include "base/registry.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "system/platform.h"
#include "system/process_control.h"

namespace script {
namespace {

bool IsRunning(const std::wstring& exe_name) {
  DWORD id = 0;
  return system_info::FindProcess(exe_name, &id, true);
}

}  // namespace

bool FindAllProcesses(const std::wstring& exe_name, std::vector<DWORD>* process_ids) {
  process_ids->clear();
  base::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  std::map<std::wstring, std::vector<DWORD>> table;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    table[base::ToLower(base::TrimWhite(entry.szExeFile))].push_back(entry.th32ProcessID);
  }
  auto found = table.find(base::ToLower(exe_name));
  if (found == table.end()) return false;
  *process_ids = found->second;
  return !process_ids->empty();
}

bool RunProcessLine(const Fields& fields) {
  if (fields.size() < 2) return false;
  std::vector<DWORD> ids;
  // Without a match the line ends here with false, so the wait below is skipped too.
  if (!FindAllProcesses(fields[1], &ids)) return false;
  for (DWORD id : ids) system_info::KillProcess(id);
  if (fields.size() == 3 && base::EqualsNoCase(fields[0], L"terminate_and_wait")) {
    int wait = base::ParseDecimal(fields[2]);
    // A negative wait must not reach the cast: -1 would become 4294967295, which Sleep takes as
    // INFINITE.
    if (wait > 0) ::Sleep(static_cast<DWORD>(wait));
  }
  return true;
}

bool MarkServiceForDeletion(const std::wstring& service_name) {
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\" + service_name;
  base::RegKey query;
  if (!query.Open(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE, base::RegView::kDefault) ||
      !query.HasValue(L"Start"))
    return false;
  base::RegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE, base::RegView::kDefault)) return false;
  // Both writes are tried before the results are combined, so a failed "Start" does not keep
  // "DeleteFlag" from being written.
  bool start = key.WriteDword(L"Start", SERVICE_DISABLED);
  bool flag = key.WriteDword(L"DeleteFlag", 1);
  return start && flag;
}

void RunServiceEntry(const std::wstring& service_name, const std::wstring& exe_name,
                     const std::function<void()>& stop_tray_service) {
  bool stop_first = true;
  if (base::EqualsNoCase(service_name, L"NvActiveDefense")) {
    stop_first = false;
    if (stop_tray_service) stop_tray_service();
    constexpr int kTrayStopPolls = 11;
    for (int i = 0; i < kTrayStopPolls && IsRunning(exe_name); ++i) ::Sleep(1000);
    if (IsRunning(exe_name))
      base::LogBoundReached(L"the end of " + exe_name + L" after the tray was asked to stop it",
                            std::to_wstring(kTrayStopPolls) + L" tests 1000 ms apart");
  }
  DWORD id = 0;
  if (system_info::FindProcess(exe_name, &id, true)) {
    system_info::KillProcess(id);
    for (int poll = 0; poll < kServiceExitPolls && IsRunning(exe_name); ++poll) ::Sleep(1000);
    if (IsRunning(exe_name))
      base::LogBoundReached(L"the end of " + exe_name + L" after it was ended; its service is "
                            L"marked for deletion",
                            std::to_wstring(kServiceExitPolls) + L" tests 1000 ms apart");
  }
  if (IsRunning(exe_name) || system_info::IsMajorAbove5MinorAbove1()) {
    MarkServiceForDeletion(service_name);
    return;
  }
  system_info::StopAndDeleteService(service_name, stop_first);
}

}  // namespace script
