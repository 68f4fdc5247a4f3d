// Deleting files and folder trees, with retries and an optional delete at the next start
// of Windows for what is locked now.
#pragma once

#include <string>

namespace script {

// One file or empty folder; read-only, hidden and system attributes are cleared when
// needed. True when the path is gone; with `delay` a survivor is scheduled for reboot.
bool DeletePath(const std::wstring& path, bool delay);

// The folder with everything in it. Links and junctions inside the tree are removed as
// links; what they point to is never entered. False only for an empty name or one of 260
// characters or more.
bool DeleteTree(const std::wstring& folder, bool delay);

}  // namespace script
