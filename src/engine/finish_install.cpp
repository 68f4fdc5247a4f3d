#include "engine/finish_install.h"

#include "base/files.h"
#include "base/run_log.h"
#include "engine/run_flags.h"
#include "integrity/trusted_launch.h"

namespace engine {

bool StartMainProgramForUser(const std::wstring& program, const std::wstring& parameters) {
  return integrity::LaunchTrustedAtMediumIntegrity(program, parameters);
}

std::wstring MainProgramPath(const std::wstring& install_dir) {
  return base::JoinPath(install_dir, L"NvSafeMain.exe");
}

void FinishInstall(const std::wstring& install_dir, const FinishRoad& road) {
  RunFlags& flags = Flags();
  if (flags.restart_needed && !flags.silent && road.restart_now) {
    if (road.restart_now()) {
      base::Log(L"restart: now, Windows restarts when the installer has ended");
      flags.restart_at_exit = true;
      return;
    }
    base::Log(L"restart: later");
  }
  // A main program that is replaced only at the next boot would start as the old one.
  if (flags.show && !flags.main_replace_pending && road.start_main_program)
    road.start_main_program(MainProgramPath(install_dir), L"/install");
  if (road.window && ::IsWindow(road.window)) ::ShowWindow(road.window, SW_HIDE);
}

}  // namespace engine
