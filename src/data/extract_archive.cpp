#include "data/extract_archive.h"

#include <shlobj.h>
#include <windows.h>

#include "base/com_object.h"
#include "base/com_ptr.h"
#include "base/files.h"
#include "data/archive_extract_callback.h"
#include "data/archive_library.h"
#include "data/archive_open_callback.h"
#include "data/in_file_stream.h"
#include "data/sevenzip_interfaces.h"

namespace data {
namespace {

constexpr UINT32 kAllItems = 0xFFFFFFFF;

}  // namespace

int ExtractArchive(const std::wstring& archive_path, const std::wstring& output_folder,
                   IExtractCallback* callback) {
  if (!base::IsDirectory(output_folder))
    ::SHCreateDirectoryExW(nullptr, output_folder.c_str(), nullptr);

  HMODULE library = ArchiveLibrary();
  if (!library) return -1;
  auto create_object = reinterpret_cast<sevenzip::CreateObjectFunc>(
      reinterpret_cast<void*>(::GetProcAddress(library, "CreateObject")));
  if (!create_object) return -1;

  // Declared in the reverse order of release: callbacks first, the archive last.
  base::ComPtr<sevenzip::IInArchive> archive;
  if (FAILED(
          create_object(&sevenzip::kClsid7zFormat, &sevenzip::kIidInArchive, archive.put_void())) ||
      !archive)
    return -1;

  base::ComPtr<CInFileStream> input = base::MakeComObject<CInFileStream>();
  if (!input || !input->Open(archive_path)) return -1;

  base::ComPtr<CArchiveOpenCallback> open_callback = base::MakeComObject<CArchiveOpenCallback>();
  if (!open_callback) return -1;
  // S_FALSE is the handler's "not an archive of this format".
  if (archive->Open(input.get(), nullptr, open_callback.get()) != S_OK) return -1;

  base::ComPtr<CArchiveExtractCallback> extract_callback =
      base::MakeComObject<CArchiveExtractCallback>();
  if (!extract_callback) {
    archive->Close();
    return -1;
  }
  extract_callback->Init(archive.get(), output_folder, callback);

  if (callback) callback->OnExtractBegin(archive_path, output_folder);
  const HRESULT hr = archive->Extract(nullptr, kAllItems, 0, extract_callback.get());
  // A damaged item is still reported, but a payload that did not come out as packed is
  // not installed at all: half a product with a broken file is worse than none.
  const bool whole = SUCCEEDED(hr) && extract_callback->damaged_count() == 0;
  if (callback) callback->OnExtractEnd(whole);
  archive->Close();
  return whole ? 0 : -1;
}

}  // namespace data
