#include "support/test_service.h"

#include "support/stand_in.h"
#include "support/waiting.h"

namespace testing_support {

TestService::TestService(const std::wstring& folder, const std::wstring& name,
                         const std::wstring& exe_name, const wchar_t* mode)
    : name_(name), manager_(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {
  const std::wstring command = L"\"" + CopyStandIn(folder, exe_name) + L"\" " + mode + L" " + name;
  base::UniqueServiceHandle created(::CreateServiceW(
      manager_.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
      SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr, nullptr,
      nullptr, nullptr));
}

TestService::~TestService() {
  if (base::UniqueServiceHandle service = Open(SERVICE_ALL_ACCESS)) {
    // Read before the stop request, since a stopped service reports process 0. A 0 here leaves the
    // id from StartAndWait in place.
    if (DWORD id = ProcessId()) process_id_ = id;
    SERVICE_STATUS status{};
    ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    ::DeleteService(service.get());
  }
  // A service in "stuck" mode is still running at this point. Ending its process lets the pending
  // deletion complete.
  if (process_id_ == 0) return;
  base::UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id_));
  if (!process) return;
  ::TerminateProcess(process.get(), 9);
  ::WaitForSingleObject(process.get(), kEventBoundMs);
}

bool TestService::StartAndWait() {
  base::UniqueServiceHandle service = Open(SERVICE_START);
  if (!service || !::StartServiceW(service.get(), 0, nullptr)) return false;
  // StartServiceW can return while the service is still starting, so its state is polled.
  if (!WaitUntil([this] { return State() == SERVICE_RUNNING; })) return false;
  process_id_ = ProcessId();
  return true;
}

bool TestService::Stop() const {
  base::UniqueServiceHandle service = Open(SERVICE_STOP);
  SERVICE_STATUS status{};
  // True means that the request was delivered, not that the service has stopped; State() tells
  // that.
  return service && ::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
}

DWORD TestService::ProcessId() const {
  base::UniqueServiceHandle service = Open(SERVICE_QUERY_STATUS);
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!service || !::QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO,
                                          reinterpret_cast<BYTE*>(&status), sizeof(status),
                                          &needed))
    return 0;
  return status.dwProcessId;
}

DWORD TestService::State() const {
  base::UniqueServiceHandle service = Open(SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  // The service states begin at 1 (SERVICE_STOPPED), so 0 cannot be taken for one of them.
  if (!service || !::QueryServiceStatus(service.get(), &status)) return 0;
  return status.dwCurrentState;
}

bool TestService::Exists() const { return Open(SERVICE_QUERY_STATUS).valid(); }

base::UniqueServiceHandle TestService::Open(DWORD access) const {
  return base::UniqueServiceHandle(::OpenServiceW(manager_.get(), name_.c_str(), access));
}

}  // namespace testing_support
