#include "data/archive_library.h"

#include "base/files.h"
#include "base/scoped_handle.h"
#include "data/pinned_library.h"

namespace data {
namespace {

base::UniqueModule& Slot() {
  static base::UniqueModule slot;
  return slot;
}

}  // namespace

HMODULE ArchiveLibrary() { return Slot().get(); }

bool LoadArchiveLibrary(const std::wstring& path) {
  Slot().reset();
  Slot().reset(::LoadLibraryW(path.c_str()));
  return Slot().valid();
}

void UnloadArchiveLibrary() { Slot().reset(); }

bool PrepareArchiveLibrary(const std::wstring& work_folder, bool* library_loaded,
                           const PayloadSources& sources) {
  if (*library_loaded && ArchiveLibrary()) return true;
  if (!base::IsDirectory(work_folder)) return false;
  // A module already in the slot maps its file, which could not be rewritten anyway.
  if (ArchiveLibrary()) {
    *library_loaded = true;
    return true;
  }
  const std::wstring path = base::JoinPath(work_folder, L"7z.dll");
  // Held until the library is loaded: what loads is what was checked.
  base::UniqueFileHandle pinned = WriteAndPinResource(L"FILE", sources.library_id, path, sources.module);
  if (!pinned) return false;
  if (!LoadArchiveLibrary(path)) return false;
  *library_loaded = true;
  return true;
}

}  // namespace data
