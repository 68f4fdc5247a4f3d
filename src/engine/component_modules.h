// How the installer reaches a set-up export of one of the product's component modules.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace engine {

class IComponentModules {
 public:
  virtual ~IComponentModules() = default;
  // Loads `module`, calls its export `name` (with `argument` when one is given), and
  // releases the module. The export's result, or nothing when the module was refused or
  // could not be loaded, or has no such export.
  virtual std::optional<int> Call(const std::wstring& module, const char* name,
                                  std::optional<DWORD> argument) = 0;
};

// The modules as the installer loads them: only through the trusted loader, because the
// installer runs with administrator rights; a module that fails the check is not called.
IComponentModules& TrustedComponentModules();

}  // namespace engine
