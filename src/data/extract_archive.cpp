#include "data/extract_archive.h"

#include <shlobj.h>
#include <windows.h>

#include "base/com_object.h"
#include "base/com_ptr.h"
#include "base/files.h"
#include "base/last_error.h"
#include "data/archive_extract_callback.h"
#include "data/archive_library.h"
#include "data/archive_open_callback.h"
#include "data/in_file_stream.h"
#include "data/sevenzip_interfaces.h"

namespace data {
namespace {

constexpr UINT32 kAllItems = 0xFFFFFFFF;

}  // namespace

HRESULT ExtractArchive(const std::wstring& archive_path, const std::wstring& output_folder,
                       IExtractCallback* callback) {
  if (!base::IsDirectory(output_folder))
    ::SHCreateDirectoryExW(nullptr, output_folder.c_str(), nullptr);

  HMODULE library = ArchiveLibrary();
  if (!library) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  auto create_object = reinterpret_cast<sevenzip::CreateObjectFunc>(
      reinterpret_cast<void*>(::GetProcAddress(library, "CreateObject")));
  if (!create_object) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

  // Declared in the reverse order of release: callbacks first, the archive last.
  base::ComPtr<sevenzip::IInArchive> archive;
  HRESULT hr =
      create_object(&sevenzip::kClsid7zFormat, &sevenzip::kIidInArchive, archive.put_void());
  if (FAILED(hr)) return hr;
  if (!archive) return E_NOINTERFACE;

  base::ComPtr<CInFileStream> input = base::MakeComObject<CInFileStream>();
  if (!input) return E_OUTOFMEMORY;
  if (!input->Open(archive_path)) return base::HResultFromLastError();

  base::ComPtr<CArchiveOpenCallback> open_callback = base::MakeComObject<CArchiveOpenCallback>();
  if (!open_callback) return E_OUTOFMEMORY;
  hr = archive->Open(input.get(), nullptr, open_callback.get());
  // S_FALSE is the handler's "not an archive of this format".
  if (hr == S_FALSE) return HRESULT_FROM_WIN32(ERROR_FILE_CORRUPT);
  if (hr != S_OK) return FAILED(hr) ? hr : E_UNEXPECTED;

  base::ComPtr<CArchiveExtractCallback> extract_callback =
      base::MakeComObject<CArchiveExtractCallback>();
  if (!extract_callback) {
    archive->Close();
    return E_OUTOFMEMORY;
  }
  extract_callback->Init(archive.get(), output_folder, callback);

  if (callback) callback->OnExtractBegin(archive_path, output_folder);
  hr = archive->Extract(nullptr, kAllItems, 0, extract_callback.get());
  // A damaged item is still reported, but a payload that did not come out as packed is
  // not installed at all: half a product with a broken file is worse than none.
  if (SUCCEEDED(hr) && extract_callback->damaged_count() != 0) hr = HRESULT_FROM_WIN32(ERROR_CRC);
  if (callback) callback->OnExtractEnd(SUCCEEDED(hr));
  archive->Close();
  return SUCCEEDED(hr) ? S_OK : hr;
}

}  // namespace data
