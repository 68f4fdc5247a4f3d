// The product's registry settings: tray start entry, App Paths, the self-protection
// driver's language switch and the product's own keys.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Runs the install-script section of that name (product mode 254).
using RegistrySectionRunner = std::function<void(const std::wstring& section)>;

// Writes App Paths\<file name of relative_path>: the default value is
// install_dir\relative_path and "Path" is install_dir. Nothing for empty arguments.
void SetAppPath(const std::wstring& install_dir, const std::wstring& relative_path);

// Writes every setting for the language configuration's install folder; the first-install
// settings (install date, protection mode and what the mode implies) only on a fresh
// install. Mode 254 hands its section to `run_section`. Always true.
bool RegisterProductSettings(const RegistrySectionRunner& run_section);

// The same with the installer's own script running the mode's section.
bool RegisterProductSettings();

}  // namespace engine
