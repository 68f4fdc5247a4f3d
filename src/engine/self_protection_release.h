// Asking the installed product's self-protection to let an upgrade replace its files.
#pragma once

#include <string>

namespace engine {

// Runs the product's self-protection tool from `install_dir` with its release switch and
// waits for it; the tool is started only when it passes the file trust check, as the
// installer runs with administrator rights. False when the tool is not trusted, could not
// be started or refused the upgrade; true in every other case, including a platform or a
// folder where the tool does not apply.
bool ReleaseSelfProtection(const std::wstring& install_dir);

}  // namespace engine
