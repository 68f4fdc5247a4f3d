/*
 * Sets up the product's components from the install folder, mostly by calling an export of each
 * component's module. RunComponentSetup drives the steps in a fixed order and drops their results,
 * so one failing component does not stop the others. ComponentPlatform decides which steps apply,
 * and IComponentModules stands between the steps and the real modules, so both can be replaced by
 * the caller.
 */
#include "engine/component_setup.h"

#include "system/component_path.h"
#include "system/component_registry.h"
#include "system/firefox_extension.h"
#include "system/platform.h"

namespace engine {
namespace {

// Gives nothing both when the path cannot be built and when the module or export could not be
// called, so callers cannot tell these apart.
std::optional<int> CallComponent(const std::wstring& install_dir, const wchar_t* relative,
                                 const char* name, IComponentModules& modules,
                                 std::optional<DWORD> argument = std::nullopt) {
  auto module = system_info::JoinComponentPath(install_dir, relative);
  if (!module) return std::nullopt;
  return modules.Call(*module, name, argument);
}

}  // namespace

ComponentPlatform CurrentComponentPlatform() {
  ComponentPlatform platform;
  platform.kernel_supported = system_info::IsKernelSupported();
  platform.windows_64bit = system_info::Is64BitWindows();
  platform.component_platform = system_info::IsComponentPlatform();
  return platform;
}

bool SetupFilterDriverService(const std::wstring& install_dir, const ComponentPlatform& platform,
                              IComponentModules& modules) {
  // The 0 is a real argument and selects the one-argument call; leaving it out would call Install
  // with none.
  if (platform.kernel_supported)
    CallComponent(install_dir, kFilterDriverModule, "Install", modules, 0);
  return system_info::MakeFilterDriverServiceStartable();
}

bool SetupDeepScanModule(const std::wstring& install_dir, IComponentModules& modules) {
  // Being called is enough: an answer of 0 also counts as success.
  return CallComponent(install_dir, kDeepScanModule, "SetupInstall", modules).has_value();
}

bool SetupSecondEngineModule(const std::wstring& install_dir, const ComponentPlatform& platform,
                             IComponentModules& modules) {
  if (!platform.kernel_supported || platform.windows_64bit) return true;
  // An empty optional never equals 1, so a module that could not be called counts as failed here,
  // just like any answer other than 1.
  return CallComponent(install_dir, kSecondEngineModule, "SetupInstall", modules) == 1;
}

bool InstallDriverSet(const std::wstring& install_dir, DWORD set,
                      const ComponentPlatform& platform, IComponentModules& modules) {
  if (!platform.kernel_supported) return true;
  return CallComponent(install_dir, kDriverUtilityModule, "InstallDrivers", modules, set) == 1;
}

bool SetupSandboxMonitor(const std::wstring& install_dir, const ComponentPlatform& platform,
                         IComponentModules& modules) {
  // The path is built before the platform is looked at, so one that does not fit fails even where
  // the sandbox does not apply.
  auto module = system_info::JoinComponentPath(install_dir, kSandboxMonitorModule);
  if (!module) return false;
  if (!platform.component_platform) return true;
  // The defaults are in place before the monitor's installer runs; that installer's answer is not
  // used.
  system_info::EnsureSandboxDefaults();
  modules.Call(*module, platform.windows_64bit ? "InstallEx64" : "InstallEx32", std::nullopt);
  return true;
}

void RunComponentSetup(const std::wstring& install_dir, const ComponentPlatform& platform,
                       IComponentModules& modules, const std::function<void(int)>& progress) {
  SetupFilterDriverService(install_dir, platform, modules);
  progress(74);
  SetupDeepScanModule(install_dir, modules);
  progress(76);
  SetupSecondEngineModule(install_dir, platform, modules);
  progress(78);
  // Driver sets 5 and 6 are separate calls, so a failure of the first does not keep the second
  // from being tried.
  InstallDriverSet(install_dir, 5, platform, modules);
  progress(80);
  InstallDriverSet(install_dir, 6, platform, modules);
  system_info::SetSoftwareManagerPath(install_dir);
  progress(82);
  SetupSandboxMonitor(install_dir, platform, modules);
  progress(84);
  // No position is reported after these last two steps; 84 is the final one from here.
  system_info::RegisterFirefoxExtension(install_dir);
  system_info::SetupBrowserMonitorPlugin();
}

}  // namespace engine
