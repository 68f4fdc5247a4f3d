/*
 * Sends a stop control to a named service and sorts the result into four outcomes, which also have
 * short names for the record. The last error code tells a service that is missing or already
 * stopped apart from a real failure.
 */
#include "service_stop.h"

#include <windows.h>

#include "base/scoped_handle.h"

namespace tray {

StopOutcome StopService(const wchar_t* name) {
  base::UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return StopOutcome::kFailed;
  base::UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), name, SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!service) {
    return ::GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? StopOutcome::kAbsent
                                                            : StopOutcome::kFailed;
  }
  SERVICE_STATUS status{};
  // Success means only that the service took the control; it may still be stopping when this
  // returns.
  if (::ControlService(service.get(), SERVICE_CONTROL_STOP, &status))
    return StopOutcome::kStopRequested;
  return ::GetLastError() == ERROR_SERVICE_NOT_ACTIVE ? StopOutcome::kNotRunning
                                                      : StopOutcome::kFailed;
}

const char* StopOutcomeName(StopOutcome outcome) {
  switch (outcome) {
    case StopOutcome::kAbsent:
      return "absent";
    case StopOutcome::kNotRunning:
      return "not-running";
    case StopOutcome::kStopRequested:
      return "stop-requested";
    case StopOutcome::kFailed:
      break;
  }
  return "failed";
}

}  // namespace tray
