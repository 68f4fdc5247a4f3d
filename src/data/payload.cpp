#include "data/payload.h"

#include "base/files.h"
#include "base/run_log.h"
#include "base/status_codes.h"
#include "data/container.h"
#include "data/extract_archive.h"
#include "data/folder_write_check.h"

namespace data {

int UnpackPayload(const std::wstring& work_folder, bool* library_loaded, IExtractCallback* callback,
                  const PayloadSources& sources) {
  if (!PrepareArchiveLibrary(work_folder, library_loaded, sources))
    return base::kStatusArchiveLibrary;

  const std::wstring output_folder = base::JoinPath(work_folder, L"temp_files");
  if (!EnsureWritableFolder(output_folder)) return base::kStatusFolderNotWritable;

  const std::wstring archive_path = base::JoinPath(work_folder, L"temp.7z");
  if (!WriteResourceToFile(L"FILE", sources.archive_id, archive_path, sources.module))
    return base::kStatusPayloadArchiveNotWritten;

  const HRESULT extracted = ExtractArchive(archive_path, output_folder, callback);
  if (FAILED(extracted)) {
    base::LogFailure(L"payload not extracted", static_cast<DWORD>(extracted));
    return base::kStatusExtraction;
  }
  UnloadArchiveLibrary();
  return base::kStatusOk;
}

}  // namespace data
