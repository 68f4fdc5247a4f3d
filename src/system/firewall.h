// Program exceptions of the Windows firewall (the XP-era authorised-applications list).
#pragma once

#include <windows.h>
#include <netfw.h>

#include <functional>
#include <string>

namespace system_info {

// True when `path` is, or has now been made, an enabled exception for every address and
// IP version in the current profile; a disabled or narrower entry is replaced.
bool AddFirewallApplication(const std::wstring& path, const std::wstring& title);

// True when `path` was removed from the domain, standard and current profiles.
bool RemoveFirewallApplication(const std::wstring& path);

// The rule of AddFirewallApplication on one authorised-applications list; `create`
// makes the new entry when one is needed.
bool AddToAuthorizedApplications(INetFwAuthorizedApplications* apps, const std::wstring& path,
                                 const std::wstring& title,
                                 const std::function<HRESULT(INetFwAuthorizedApplication**)>& create);

}  // namespace system_info
