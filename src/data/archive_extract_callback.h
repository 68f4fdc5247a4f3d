// CArchiveExtractCallback: receives every item of the payload archive from the handler,
// writes it below the output folder and reports it to the caller's IExtractCallback.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/com_object.h"
#include "base/com_ptr.h"
#include "data/extract_callback.h"
#include "data/out_file_stream.h"
#include "data/sevenzip_interfaces.h"

namespace data {

class CArchiveExtractCallback final
    : public base::ComObject<
          base::ComInterface<sevenzip::IArchiveExtractCallback,
                             sevenzip::kIidArchiveExtractCallback, sevenzip::kIidProgress>,
          base::ComInterface<sevenzip::ICryptoGetTextPassword,
                             sevenzip::kIidCryptoGetTextPassword>> {
 public:
  // Keeps a reference to `archive`; `client` (may be null) must outlive the extraction.
  void Init(sevenzip::IInArchive* archive, const std::wstring& output_folder,
            IExtractCallback* client);
  // Items whose data came out damaged, and items refused because of their path.
  uint64_t error_count() const { return error_count_; }
  // Items whose data came out damaged (a CRC or data error behind intact headers).
  uint64_t damaged_count() const { return damaged_count_; }

  HRESULT STDMETHODCALLTYPE SetTotal(UINT64 total) noexcept override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* complete) noexcept override;
  HRESULT STDMETHODCALLTYPE GetStream(UINT32 index, sevenzip::ISequentialOutStream** stream,
                                      INT32 ask_mode) noexcept override;
  HRESULT STDMETHODCALLTYPE PrepareOperation(INT32 ask_mode) noexcept override;
  HRESULT STDMETHODCALLTYPE SetOperationResult(INT32 result) noexcept override;
  // The installer carries no password: an encrypted item ends the extraction.
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) noexcept override;

 private:
  ~CArchiveExtractCallback() override = default;

  HRESULT BeginItem(UINT32 index, sevenzip::ISequentialOutStream** stream, INT32 ask_mode);
  HRESULT ReadItemDetails(UINT32 index);
  // Creates the item's file; the Windows error as an HRESULT when it cannot be made.
  HRESULT OpenOutput(sevenzip::ISequentialOutStream** stream);
  void EndItem();

  base::ComPtr<sevenzip::IInArchive> archive_;
  std::wstring output_folder_;
  IExtractCallback* client_ = nullptr;
  // The folder the last file went to: items come folder by folder, and asking the file
  // system for each part of a path it just made again costs a call per part.
  std::wstring last_folder_;

  // The item between GetStream and SetOperationResult. The handler drops its own
  // reference to the stream before SetOperationResult, so this one keeps it alive
  // until the file's times are set and it is closed.
  UINT32 index_ = 0;
  UINT32 count_ = 0;
  std::wstring path_;
  std::wstring full_path_;
  bool is_folder_ = false;
  UINT32 attributes_ = 0;
  bool attributes_defined_ = false;
  FILETIME modified_{};
  bool modified_defined_ = false;
  UINT32 crc_ = 0;
  bool crc_defined_ = false;
  bool extract_mode_ = false;
  base::ComPtr<COutFileStream> out_stream_;
  // Whether the item reaches the caller's OnItemExtracted, and whether it was placed
  // in the output folder (only then are its attributes applied).
  bool report_item_ = false;
  bool placed_ = false;

  uint64_t error_count_ = 0;
  uint64_t damaged_count_ = 0;
};

}  // namespace data
