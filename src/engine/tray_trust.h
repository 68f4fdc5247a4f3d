// Which program the installer accepts as the product's tray before it tells the tray
// pipe's server who it is and what its key is.
#pragma once

#include <functional>
#include <string>

namespace engine {

using FileTrust = std::function<bool(const std::wstring& path)>;

// True when `server_image` is one of the tray's two programs in the safemon folder of
// `install_dir` (any letter case) and `trusted` accepts that file.
bool IsProductTray(const std::wstring& install_dir, const std::wstring& server_image,
                   const FileTrust& trusted);

// Makes the tray client talk only to the product's tray of the install folder as it is
// when the client connects, checked by the suite's trust check.
void TrustOnlyTheProductTray();

}  // namespace engine
