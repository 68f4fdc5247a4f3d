#include <windows.h>

#include "app/installer_main.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int show_command) {
  return app::RunInstaller(instance, command_line, show_command);
}
