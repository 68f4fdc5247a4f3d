// The service of earlier installations, which an upgrade stops and removes.
#include "common/service_host.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  static const product::ServiceDefinition definition = {L"NvService", L"Tovren Brightwall Service",
                                            SERVICE_AUTO_START, nullptr};
  return product::ServiceProgramMain(definition);
}
