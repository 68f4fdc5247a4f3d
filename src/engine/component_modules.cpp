/*
 * Reaches a component module's export by loading the module through the trusted loader, calling
 * the function and releasing the module on return.
 */
#include "engine/component_modules.h"

#include "base/scoped_handle.h"
#include "integrity/trusted_loader.h"

namespace engine {
namespace {

class TrustedModules : public IComponentModules {
 public:
  std::optional<int> Call(const std::wstring& module, const char* name,
                          std::optional<DWORD> argument) override {
    base::UniqueModule library(integrity::TrustedLoadLibrary(module));
    if (!library) return std::nullopt;
    FARPROC entry = ::GetProcAddress(library.get(), name);
    if (!entry) return std::nullopt;
    // The argument's presence alone selects the function type, so it must match the real export;
    // nothing here can detect a wrong signature.
    if (argument) {
      using WithArgument = int(WINAPI*)(DWORD);
      return reinterpret_cast<WithArgument>(reinterpret_cast<void*>(entry))(*argument);
    }
    using WithoutArgument = int(WINAPI*)();
    return reinterpret_cast<WithoutArgument>(reinterpret_cast<void*>(entry))();
  }
};

}  // namespace

IComponentModules& TrustedComponentModules() {
  // One shared object is enough, as it holds no state between calls.
  static TrustedModules modules;
  return modules;
}

}  // namespace engine
