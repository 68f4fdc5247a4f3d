// Extraction of a 7z archive through the loaded archive handler library.
#pragma once

#include <windows.h>

#include <string>

#include "data/extract_callback.h"

namespace data {

// Extracts every item of `archive_path` below `output_folder` (created when missing),
// reporting each to `callback` (may be null). S_OK on success, else the failure's cause:
// the library is not loaded (ERROR_MOD_NOT_FOUND) or lacks its entry (ERROR_PROC_NOT_FOUND),
// the handler's own answer, the archive's file cannot be opened (its Windows error), it is
// not a 7z archive (ERROR_FILE_CORRUPT), writing an item failed (its Windows error), or an
// item's data came out damaged (ERROR_CRC; every item is still reported to `callback`).
HRESULT ExtractArchive(const std::wstring& archive_path, const std::wstring& output_folder,
                       IExtractCallback* callback);

}  // namespace data
