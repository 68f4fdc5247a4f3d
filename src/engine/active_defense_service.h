// The service-manager steps of bringing the active defense up.
#pragma once

#include <string>

namespace engine {

// Runs the executable's own registration (`"<executable>" /install`, hidden) after
// PrepareServiceKey, and waits for it to end. Nothing is started when the file is not
// trusted.
void RegisterActiveDefense(const std::wstring& executable);

// Sets the service's start type to automatic and changes nothing else.
void SetServiceAutoStart(const std::wstring& service_name);

// Starts the service with the argument "install" and, while the active defense is not
// present, starts it again when it stopped: up to five tests, a second apart.
void StartActiveDefenseService(const std::wstring& service_name);

}  // namespace engine
