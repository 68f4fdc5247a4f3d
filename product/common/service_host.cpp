/*
 * Runs one service per process, or registers it when the command line holds /install.
 * ServiceProgramMain stores the definition and gives its thread to the service dispatcher, which
 * runs ServiceMain on another one. ServiceMain registers Control, reports the running state and
 * sleeps on an event until a stop or shutdown request sets it. These callbacks share g_service, so
 * its definition must be set before the dispatcher starts and must stay alive until it returns, as
 * only the address is kept.
 */
#include "common/service_host.h"

#include <string>

#include "base/scoped_handle.h"
#include "common/module_path.h"

namespace product {
namespace {

// The service manager calls back without a context pointer, and a process serves one
// service, so its state lives here.
struct RunningService {
  const ServiceDefinition* definition = nullptr;
  SERVICE_STATUS_HANDLE status_handle = nullptr;
  HANDLE stop_event = nullptr;
} g_service;

// Stop and shutdown are accepted only while running. Pending states carry a wait hint of 3000 ms;
// running and stopped need none.
void Report(DWORD state) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 3000;
  ::SetServiceStatus(g_service.status_handle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    // Reported before the event is set: once ServiceMain wakes it reports SERVICE_STOPPED, and a
    // later pending state would overwrite that.
    Report(SERVICE_STOP_PENDING);
    ::SetEvent(g_service.stop_event);
  }
  return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  g_service.status_handle =
      ::RegisterServiceCtrlHandlerExW(g_service.definition->name, &Control, nullptr);
  if (!g_service.status_handle) return;
  base::UniqueKernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  g_service.stop_event = stop.get();
  base::UniqueKernelHandle presence;
  if (g_service.definition->presence_mutex)
    presence.reset(::CreateMutexW(nullptr, TRUE, g_service.definition->presence_mutex));
  Report(SERVICE_RUNNING);
  ::WaitForSingleObject(stop.get(), INFINITE);
  // ServiceMain's thread created the mutex as its owner, and only the owning thread can release
  // it. This precedes SERVICE_STOPPED because the process may end soon after that report.
  if (presence) ::ReleaseMutex(presence.get());
  presence.reset();
  Report(SERVICE_STOPPED);
}

// Creates the service entry, or brings an existing one to this executable and start type.
int Install(const ServiceDefinition& definition) {
  wchar_t exe[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a path with spaces in one piece when the service manager parses it.
  std::wstring image = L"\"" + std::wstring(exe) + L"\"";
  base::UniqueServiceHandle manager(
      ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (!manager) return 2;
  base::UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), definition.name, SERVICE_CHANGE_CONFIG));
  if (service) {
    return ::ChangeServiceConfigW(service.get(), SERVICE_WIN32_OWN_PROCESS, definition.start_type,
                                  SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr,
                                  nullptr, nullptr, nullptr, definition.display_name)
               ? 0
               : 3;
  }
  service.reset(::CreateServiceW(manager.get(), definition.name, definition.display_name, SERVICE_ALL_ACCESS,
                                 SERVICE_WIN32_OWN_PROCESS, definition.start_type,
                                 SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr,
                                 nullptr, nullptr));
  return service ? 0 : 4;
}

}  // namespace

int ServiceProgramMain(const ServiceDefinition& definition) {
  if (HasArgument(L"/install")) return Install(definition);
  g_service.definition = &definition;
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(definition.name), &ServiceMain},
                                  {nullptr, nullptr}};
  // Blocks until the service has stopped; it fails at once, giving 1, when the program was not
  // started by the service manager.
  return ::StartServiceCtrlDispatcherW(table) ? 0 : 1;
}

}  // namespace product
