// browser_probe BASE_LIBRARY URL: loads the base library as the installer does and opens
// URL through the default-browser launch; prints "opened=1" or "opened=0".
#include <windows.h>

#include <cstdio>

#include "integrity/default_browser.h"
#include "integrity/public_dll_helper.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  integrity::BaseLibrary().EnsureLoaded(argv[1]);
  std::printf("opened=%d\n", integrity::OpenInDefaultBrowser(argv[2]) ? 1 : 0);
  return 0;
}
