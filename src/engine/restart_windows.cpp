/*
 * Reboots Windows: it enables the shutdown privilege in the process token, which ExitWindowsEx
 * demands, and then asks for the restart.
 */
#include <windows.h>

#include "base/scoped_handle.h"
#include "engine/finish_install.h"

namespace engine {

bool RestartWindows() {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token.put()))
    return false;
  TOKEN_PRIVILEGES shutdown{};
  shutdown.PrivilegeCount = 1;
  shutdown.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown.Privileges[0].Luid))
    return false;
  ::SetLastError(ERROR_SUCCESS);
  ::AdjustTokenPrivileges(token.get(), FALSE, &shutdown, 0, nullptr, nullptr);
  // ERROR_NOT_ALL_ASSIGNED comes with a successful call: the privilege is not there.
  if (::GetLastError() != ERROR_SUCCESS) return false;
  // Success means that the shutdown has begun, not that it will finish: without a force flag a
  // running program can still hold it up.
  return ::ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_INSTALLATION) !=
         FALSE;
}

}  // namespace engine
