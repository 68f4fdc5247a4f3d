#include "engine/start_self.h"

#include <windows.h>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "integrity/trusted_launch.h"

namespace engine {

bool StartSelf(const std::wstring& parameters) {
  const std::wstring self = base::ModulePath();
  std::wstring command_line = parameters;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started{};
  if (!integrity::CreateProcessTrusted(self.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                                       0, nullptr, nullptr, &startup, &started)) {
    return false;
  }
  base::UniqueKernelHandle process(started.hProcess), thread(started.hThread);
  return true;
}

}  // namespace engine
