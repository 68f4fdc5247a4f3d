// The active-defense service. Its presence mutex tells the installer and the watchdog that
// the protection is up. A test can make it fail at once (StandIn setting "ExitAtOnce"),
// as a damaged installation would; every start as a service is counted ("Starts").
#include "common/module_path.h"
#include "common/service_host.h"
#include "common/standin_state.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  static const product::ServiceDefinition definition = {
      L"NvActiveDefense", L"Tovren Brightwall Active Defense", SERVICE_AUTO_START,
      L"Global\\3BE39BB5-CAC7-388b-1E0D-8C714DF3D776__"};
  if (!product::HasArgument(L"/install")) {
    product::CountStandInEvent(L"NvActiveDefense", L"Starts");
    if (product::StandInSetting(L"NvActiveDefense", L"ExitAtOnce")) return 1;
  }
  return product::ServiceProgramMain(definition);
}
