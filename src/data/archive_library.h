// The archive handler library: written from the installer's resource into the work
// folder and held in one process-wide module slot.
#pragma once

#include <windows.h>

#include <string>

#include "data/resource_ids.h"

namespace data {

// Where the handler library and the payload archive come from. The installer uses the
// defaults; tests point them at resources of their own.
struct PayloadSources {
  HMODULE module = nullptr;  // null: the executable
  int library_id = BW_RES_ARCHIVE_HANDLER;
  int archive_id = BW_RES_PAYLOAD;
};

// The module in the slot, or null.
HMODULE ArchiveLibrary();

// Loads `path` into the slot, freeing any module held before; false when it does not load.
bool LoadArchiveLibrary(const std::wstring& path);

// Frees the module in the slot and empties it.
void UnloadArchiveLibrary();

// Makes sure the handler library is loaded: true at once when `*library_loaded` is set
// and the slot still holds it; false when `work_folder` is not a folder; a module
// already in the slot is kept; otherwise the library resource is written to
// work folder + "7z.dll", checked against the resource and loaded while that file is
// held open against changes (false when it cannot be held or is not the resource's). Sets `*library_loaded` on success.
bool PrepareArchiveLibrary(const std::wstring& work_folder, bool* library_loaded,
                           const PayloadSources& sources = {});

}  // namespace data
