#include <windows.h>

#include "app/installer_main.h"
#include "app/run_log_setup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int show_command) {
  const int exit_code = app::RunInstaller(instance, command_line, show_command);
  app::LogExitCode(exit_code);
  return exit_code;
}
