// Asking the installed product's self-protection to let an upgrade replace its files.
#pragma once

#include <functional>
#include <string>

namespace system_info {

// The tool's release switch and the exit code with which it refuses.
constexpr wchar_t kSelfProtectionReleaseSwitch[] = L"/release";
constexpr unsigned long kSelfProtectionRefused = 1;

// Runs the product's self-protection tool from `install_dir` with its release switch and
// waits for it. False when the tool could not be started, `may_start` refused it, or the
// tool refused; true in every other case, including a platform or a folder where the tool
// does not apply.
bool ReleaseSelfProtection(const std::wstring& install_dir,
                           const std::function<bool(const std::wstring&)>& may_start);

}  // namespace system_info
