/*
 * Two independent copy steps that hand their work to DeployFile and report nothing back: one is
 * tied to certain Windows releases, the other to a language folder.
 */
#include "engine/upgrade_files.h"

#include <windows.h>

#include "base/files.h"
#include "engine/deploy_file.h"
#include "system/platform.h"

namespace engine {

void CopyUpgradeTool(const std::wstring& work_dir) {
  if (!system_info::IsWindows7() && !system_info::IsWindows8Rtl() && !system_info::IsWindows81Rtl())
    return;
  const std::wstring source =
      base::JoinPath(work_dir + L"temp_files", kUpgradeToolSource);
  if (!base::PathExists(source)) return;
  wchar_t common[MAX_PATH] = {};
  const DWORD n = ::GetEnvironmentVariableW(L"CommonProgramFiles", common, MAX_PATH);
  // Zero means the variable is unset or empty; MAX_PATH or more means the value did not fit, so
  // the buffer holds no usable path.
  if (n == 0 || n >= MAX_PATH) return;
  DeployFile(source, std::wstring(common) + L"\\AV\\Tovren Brightwall\\Upgrade.exe");
}

void CopyMonitorConfig(const std::wstring& install_dir, const std::wstring& language) {
  for (const wchar_t* name : {L"wd.ini", L"wdk.ini"}) {
    DeployFile(install_dir + L"\\i18n\\" + language + L"\\safemon\\" + name,
               install_dir + L"\\safemon\\" + name);
  }
}

}  // namespace engine
