// Unpacking the product files: the installer's payload archive extracted through the
// archive handler library, both taken from the installer's own resources.
#pragma once

#include <string>

#include "data/archive_library.h"
#include "data/extract_callback.h"

namespace data {

// Prepares the library (116), makes work folder + "temp_files" writable (108), writes
// the archive to work folder + "temp.7z" (118) and extracts it into "temp_files"
// (117; the library stays loaded), then unloads the library. Every item reaches
// `callback`. `work_folder` ends with a backslash.
int UnpackPayload(const std::wstring& work_folder, bool* library_loaded, IExtractCallback* callback,
                  const PayloadSources& sources = {});

}  // namespace data
