// Copying one product file into place, replacing a busy file at the next boot when it
// cannot be replaced now.
#pragma once

#include <string>

namespace engine {

// Modules the running product keeps loaded in other processes: they are never moved
// aside, only replaced at the next boot, and their replacement needs no restart prompt.
bool IsBootOnlyModule(const std::wstring& target);

// Copies `source` over `target` (creating the target's folders). A busy target is moved
// aside, or, when that is impossible, replaced at the next boot; the latter raises the
// run's restart flags (except for boot-only modules). False when the source is missing,
// or when the new content could be neither put in place nor scheduled.
bool DeployFile(const std::wstring& source, const std::wstring& target);

}  // namespace engine
