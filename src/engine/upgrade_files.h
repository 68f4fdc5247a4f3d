// Product files that are copied outside the product tree or chosen by language.
#pragma once

#include <string>

namespace engine {

// The unpacked file CopyUpgradeTool reads from the work folder after the product's files
// are deployed: it stays there, so it is copied into the install folder, not moved.
constexpr wchar_t kUpgradeToolSource[] = L"safemon\\WscReg.exe";

// On Windows 7, 8 and 8.1: deploys the unpacked safemon\WscReg.exe of `work_dir` (which
// ends with a backslash) as Common Files\AV\Tovren Brightwall\Upgrade.exe.
void CopyUpgradeTool(const std::wstring& work_dir);

// Deploys the monitor's wd.ini and wdk.ini of `language` from the i18n tree of
// `install_dir` into its safemon folder; a language without its own copy copies nothing.
void CopyMonitorConfig(const std::wstring& install_dir, const std::wstring& language);

}  // namespace engine
