// The product updater's list of installed files, "updatecfg.ini".
#pragma once

#include <string>

#include "data/ini_table.h"

namespace engine {

// Writes the version and path of every section of `manifest`, in its order, into
// `install_dir`\updatecfg.ini; paths are lower-cased and "%productpath%" becomes the
// install folder as given.
void WriteUpdateManifest(const data::CIniTable& manifest, const std::wstring& install_dir);

// The same from the installer's own file manifest (FILE/505).
void WriteUpdateManifest(const std::wstring& install_dir);

}  // namespace engine
