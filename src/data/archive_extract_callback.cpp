#include "data/archive_extract_callback.h"

#include <new>
#include <utility>

#include "base/files.h"
#include "base/last_error.h"
#include "base/scoped_prop_variant.h"
#include "data/item_path.h"

namespace data {
namespace {

// Attributes as the file system takes them: archives made on POSIX systems keep the
// file mode in the high 16 bits, which Windows must not see.
DWORD FileSystemAttributes(UINT32 attributes) {
  // The mask keeps the low 15 bits: with the flag set, 0x81A48020 becomes 0x20.
  if (attributes & sevenzip::kAttribUnixExtension) attributes &= 0x7FFF;
  return attributes;
}

}  // namespace

void CArchiveExtractCallback::Init(sevenzip::IInArchive* archive, const std::wstring& output_folder,
                                   IExtractCallback* client) {
  archive_.copy_from(archive);
  output_folder_ = output_folder;
  // Item paths are appended to this text as they are, so it must end in a separator.
  if (output_folder_.empty() || output_folder_.back() != L'\\') output_folder_ += L'\\';
  client_ = client;
  last_folder_.clear();
  error_count_ = 0;
  damaged_count_ = 0;
}

// Extraction shows no progress.
HRESULT CArchiveExtractCallback::SetTotal(UINT64) noexcept { return S_OK; }

HRESULT CArchiveExtractCallback::SetCompleted(const UINT64*) noexcept { return S_OK; }

HRESULT CArchiveExtractCallback::GetStream(UINT32 index, sevenzip::ISequentialOutStream** stream,
                                           INT32 ask_mode) noexcept {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  // No exception may leave a noexcept COM method, so running out of memory becomes a result code.
  try {
    return BeginItem(index, stream, ask_mode);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CArchiveExtractCallback::BeginItem(UINT32 index, sevenzip::ISequentialOutStream** stream,
                                           INT32 ask_mode) {
  // The previous item's stream and flags go before anything can fail, so an early return leaves
  // nothing that SetOperationResult could close, mark or report as this item.
  out_stream_.reset();
  index_ = index;
  full_path_.clear();
  is_folder_ = false;
  attributes_defined_ = false;
  modified_defined_ = false;
  crc_defined_ = false;
  report_item_ = false;
  placed_ = false;
  if (!archive_) return E_FAIL;

  base::ScopedPropVariant path;
  HRESULT hr = archive_->GetProperty(index, sevenzip::kpidPath, path.put());
  if (FAILED(hr)) return hr;
  if (path.type() == VT_EMPTY)
    path_ = kNamelessItem;
  else if (path.type() == VT_BSTR)
    path_ = NormalizeItemPath(std::wstring(path.get().bstrVal, ::SysStringLen(path.get().bstrVal)));
  else
    return E_FAIL;
  if (FAILED(hr = archive_->GetNumberOfItems(&count_))) return hr;

  // An item that would land outside the output folder is neither written nor reported,
  // so the worker never deploys from such a path either.
  full_path_ = output_folder_ + path_;
  // S_OK with a null stream makes the handler pass over the item, so a refused path adds to the
  // error count without ending the extraction.
  if (!IsRelativeItemPath(path_) || !IsInsideFolder(output_folder_, full_path_)) {
    ++error_count_;
    full_path_.clear();
    return S_OK;
  }
  report_item_ = true;
  // Outside extract mode the item is still reported at the end, but with no CRC and never as a
  // folder, because its details were not read.
  if (ask_mode != sevenzip::kAskExtract) return S_OK;

  if (FAILED(hr = ReadItemDetails(index))) return hr;
  const int answer = client_ ? client_->OnExtractItem(index, count_, path_, is_folder_,
                                                      modified_defined_ ? &modified_ : nullptr)
                             : kExtractItem;
  if (answer == kSkipItem) {
    report_item_ = false;
    return S_OK;
  }
  if (answer == kAbortExtraction) return E_ABORT;
  placed_ = true;

  if (is_folder_) {
    CreateFolderChain(output_folder_, path_);
    return S_OK;
  }
  const size_t last_separator = path_.rfind(L'\\');
  const std::wstring folder =
      last_separator == std::wstring::npos ? std::wstring() : path_.substr(0, last_separator);
  // After "a\b\1.txt", the file "a\b\2.txt" finds its folder equal to last_folder_ and skips the
  // creation.
  if (!folder.empty() && folder != last_folder_) CreateFolderChain(output_folder_, folder);
  last_folder_ = folder;
  return OpenOutput(stream);
}

HRESULT CArchiveExtractCallback::ReadItemDetails(UINT32 index) {
  // One variant serves all four queries, as put() clears the last value first. VT_EMPTY means the
  // archive does not state the property, which keeps the default set in BeginItem; an unexpected
  // type fails the item.
  base::ScopedPropVariant value;
  HRESULT hr = archive_->GetProperty(index, sevenzip::kpidAttrib, value.put());
  if (FAILED(hr)) return hr;
  if (value.type() == VT_UI4) {
    attributes_ = value.get().ulVal;
    attributes_defined_ = true;
  } else if (value.type() != VT_EMPTY) {
    return E_FAIL;
  }

  if (FAILED(hr = archive_->GetProperty(index, sevenzip::kpidIsDir, value.put()))) return hr;
  if (value.type() == VT_BOOL)
    is_folder_ = value.get().boolVal != VARIANT_FALSE;
  else if (value.type() != VT_EMPTY)
    return E_FAIL;

  if (FAILED(hr = archive_->GetProperty(index, sevenzip::kpidMTime, value.put()))) return hr;
  if (value.type() == VT_FILETIME) {
    modified_ = value.get().filetime;
    modified_defined_ = true;
  } else if (value.type() != VT_EMPTY) {
    return E_FAIL;
  }

  // Empty files carry no CRC.
  if (FAILED(hr = archive_->GetProperty(index, sevenzip::kpidCRC, value.put()))) return hr;
  if (value.type() == VT_UI4) {
    crc_ = value.get().ulVal;
    crc_defined_ = true;
  } else if (value.type() != VT_EMPTY) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CArchiveExtractCallback::OpenOutput(sevenzip::ISequentialOutStream** stream) {
  base::ComPtr<COutFileStream> file = base::MakeComObject<COutFileStream>();
  if (!file) return E_OUTOFMEMORY;
  // The usual case is a name that is not there yet. A file left by an earlier run (it
  // may be read-only) goes first and is never opened: the new file is always a new one.
  if (!file->CreateNew(full_path_)) {
    if (::GetLastError() != ERROR_FILE_EXISTS) return base::HResultFromLastError();
    ::SetFileAttributesW(full_path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::DeleteFileW(full_path_.c_str()) || !file->CreateNew(full_path_))
      return base::HResultFromLastError();
  }
  out_stream_ = std::move(file);
  out_stream_.copy_to(stream);
  return S_OK;
}

HRESULT CArchiveExtractCallback::PrepareOperation(INT32 ask_mode) noexcept {
  extract_mode_ = ask_mode == sevenzip::kAskExtract;
  return S_OK;
}

HRESULT CArchiveExtractCallback::SetOperationResult(INT32 result) noexcept {
  // A damaged item raises both counters, yet its file is still closed, given its attributes and
  // reported. The caller learns of the damage from the counts.
  if (result != sevenzip::kResultOk) {
    ++error_count_;
    ++damaged_count_;
  }
  HRESULT hr = S_OK;
  if (out_stream_ && out_stream_->is_open()) {
    // The times are set while the file is still open, and a failed Close becomes the answer to the
    // handler.
    if (modified_defined_) out_stream_->SetTimes(modified_);
    hr = out_stream_->Close();
  }
  out_stream_.reset();
  // A new file has the archive attribute and no other; most items ask for just that.
  if (extract_mode_ && placed_ && attributes_defined_) {
    const DWORD wanted = FileSystemAttributes(attributes_);
    if (is_folder_ || wanted != FILE_ATTRIBUTE_ARCHIVE)
      ::SetFileAttributesW(full_path_.c_str(), wanted);
  }
  EndItem();
  return hr;
}

void CArchiveExtractCallback::EndItem() {
  // The flags are cleared before the client is called, so an item is reported at most once.
  const bool report = report_item_;
  report_item_ = false;
  placed_ = false;
  if (report && client_)
    client_->OnItemExtracted(index_, count_, path_, is_folder_, crc_defined_ ? &crc_ : nullptr);
}

HRESULT CArchiveExtractCallback::CryptoGetTextPassword(BSTR* password) noexcept {
  if (password) *password = nullptr;
  return E_ABORT;
}

}  // namespace data
