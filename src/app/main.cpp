#include <windows.h>

#include "app/installer_main.h"
#include "base/system_library.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int show_command) {
  // Before anything loads a library by name: a library of that name planted next to the
  // installer (often a downloads folder) must not be found there.
  base::RestrictLibrarySearch();
  return app::RunInstaller(instance, command_line, show_command);
}
