// The self-protection tool. "/release" lifts the protection so that an upgrade may replace
// protected files: exit code 0 when released, 1 when the protection refuses (it never does
// without the driver, which is not part of this product build), 2 for an unknown request.
#include "common/module_path.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  return product::HasArgument(L"/release") ? 0 : 2;
}
