// Extraction of a 7z archive through the loaded archive handler library.
#pragma once

#include <string>

#include "data/extract_callback.h"

namespace data {

// Extracts every item of `archive_path` below `output_folder` (created when missing),
// reporting each to `callback` (may be null). 0 on success, -1 when the library is
// not loaded, the archive cannot be opened or recognised, extraction fails, or an item's
// data came out damaged (every item is still reported to `callback`).
int ExtractArchive(const std::wstring& archive_path, const std::wstring& output_folder,
                   IExtractCallback* callback);

}  // namespace data
