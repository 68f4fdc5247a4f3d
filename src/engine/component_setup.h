// The set-up steps of the product's components, run once the product's files are in place:
// each loads a component module from the install folder and calls its set-up export, or
// writes the registry values the component expects. Results say whether the step did its
// work; the install sequence goes on whatever they say.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "engine/component_modules.h"

namespace engine {

// What decides which components apply on this system.
struct ComponentPlatform {
  bool kernel_supported = false;    // drivers and the kernel-side modules can be set up
  bool windows_64bit = false;       // 64-bit Windows (module variants)
  bool component_platform = false;  // the sandbox can be set up
};

ComponentPlatform CurrentComponentPlatform();

// Component modules, relative to the install folder.
constexpr wchar_t kFilterDriverModule[] = L"filemon\\TovrenAvFlt.dll";
constexpr wchar_t kDeepScanModule[] = L"deepscan\\bapi.dll";
constexpr wchar_t kSecondEngineModule[] = L"deepscan\\nvutmload.dll";
constexpr wchar_t kDriverUtilityModule[] = L"ipc\\DrvUtility.dll";
constexpr wchar_t kSandboxMonitorModule[] = L"ipc\\sbmon.dll";

// The filter driver module's Install(0) where the kernel side applies, then its service
// key made startable; the result is the service key's.
bool SetupFilterDriverService(const std::wstring& install_dir, const ComponentPlatform& platform,
                              IComponentModules& modules);
// True when the deep-scan module's SetupInstall was called.
bool SetupDeepScanModule(const std::wstring& install_dir, IComponentModules& modules);
// Skipped (true) unless the kernel side applies and Windows is 32-bit; otherwise true only
// when the second engine module's SetupInstall answered 1.
bool SetupSecondEngineModule(const std::wstring& install_dir, const ComponentPlatform& platform,
                             IComponentModules& modules);
// Skipped (true) unless the kernel side applies; otherwise true only when the driver
// utility's InstallDrivers(set) answered 1.
bool InstallDriverSet(const std::wstring& install_dir, DWORD set,
                      const ComponentPlatform& platform, IComponentModules& modules);
// Where the sandbox applies: its defaults, then the sandbox monitor's InstallEx64 or
// InstallEx32 for the Windows bitness. False only when the module path does not fit.
bool SetupSandboxMonitor(const std::wstring& install_dir, const ComponentPlatform& platform,
                         IComponentModules& modules);

// Every component's set-up in the install sequence's order, reporting the sequence's
// positions 74 to 84 between the steps.
void RunComponentSetup(const std::wstring& install_dir, const ComponentPlatform& platform,
                       IComponentModules& modules, const std::function<void(int)>& progress);

}  // namespace engine
