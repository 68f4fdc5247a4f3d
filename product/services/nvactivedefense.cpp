// The active-defense service. Its presence mutex tells the installer and the watchdog that
// the protection is up.
#include "common/service_host.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  static const product::ServiceDefinition definition = {
      L"NvActiveDefense", L"Tovren Brightwall Active Defense", SERVICE_AUTO_START,
      L"Global\\3BE39BB5-CAC7-388b-1E0D-8C714DF3D776__"};
  return product::ServiceProgramMain(definition);
}
