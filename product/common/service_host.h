// The body shared by the product's service programs: " /install" registers the service
// for this executable and exits; otherwise the process serves the service manager until it
// is asked to stop.
#pragma once

#include <windows.h>

namespace product {

struct ServiceDefinition {
  const wchar_t* name;
  const wchar_t* display_name;
  DWORD start_type;
  const wchar_t* presence_mutex;  // owned while the service runs; null for none
};

int ServiceProgramMain(const ServiceDefinition& definition);

}  // namespace product
