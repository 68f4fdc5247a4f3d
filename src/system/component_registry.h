// Registry values that the product's components expect once their files are in place.
// All live under HKEY_LOCAL_MACHINE in the 32-bit view.
#pragma once

#include <string>

namespace system_info {

constexpr wchar_t kFilterDriverServiceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\TovrenAvFlt";
constexpr wchar_t kSoftwareManagerKey[] = L"Software\\Tovrensafe\\Tovrenkrnlsvc\\softmgrs";
constexpr wchar_t kSoftwareManagerModule[] = L"SoftMgr\\TovrenSoftMgrS.dll";
constexpr wchar_t kBrowserMonitorKey[] = L"Software\\TovrenBrightwall\\srvtpi\\Tovrenbsmon";
constexpr wchar_t kBrowserMonitorImage[] = L"safemon\\Tovrenbsmon.tpi";
constexpr wchar_t kSandboxKey[] = L"SOFTWARE\\TovrenSafe\\safemon";

// Makes the filter driver's existing service key startable again: "Start" = 3 (demand)
// and no pending "DeleteFlag". False when the key is missing, "Start" cannot be written,
// or a "DeleteFlag" can be neither deleted nor read.
bool MakeFilterDriverServiceStartable();

// Points the software manager's service entry at its module in `install_dir`; the path is
// written empty when it does not fit. Always true.
bool SetSoftwareManagerPath(const std::wstring& install_dir);

// Writes each sandbox default ("SB_State" 1, "SB_Entry_Known" 0, "SB_RightMenu" 1) that
// cannot be read, leaving the user's own choices as they are.
void EnsureSandboxDefaults();

// Registers the browser-monitor plug-in with the product's service host unless it is
// already: a non-empty "ImagePath" string and "StartType" 1. False when a needed write
// failed.
bool SetupBrowserMonitorPlugin();

}  // namespace system_info
