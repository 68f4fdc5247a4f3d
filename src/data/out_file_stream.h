// COutFileStream: one extracted file as the handler's output stream.
#pragma once

#include <windows.h>

#include <string>

#include "base/com_object.h"
#include "base/scoped_handle.h"
#include "data/sevenzip_interfaces.h"

namespace data {

class COutFileStream final
    : public base::ComObject<base::ComInterface<sevenzip::IOutStream, sevenzip::kIidOutStream,
                                                sevenzip::kIidSequentialOutStream>> {
 public:
  // Creates the file, which must not exist yet (ERROR_FILE_EXISTS otherwise): an existing
  // file or a link in its place is never opened. Others may read it while it is written.
  bool CreateNew(const std::wstring& path);
  // Sets the creation and last-write times (the last-access time is left alone).
  bool SetTimes(const FILETIME& time);
  // Closes the file; S_OK when it was closed (or was never open).
  HRESULT Close();
  bool is_open() const { return file_.valid(); }
  UINT64 bytes_written() const { return bytes_written_; }

  HRESULT STDMETHODCALLTYPE Write(const void* data, UINT32 size,
                                  UINT32* processed) noexcept override;
  HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 origin,
                                 UINT64* new_position) noexcept override;
  HRESULT STDMETHODCALLTYPE SetSize(UINT64 new_size) noexcept override;

 private:
  ~COutFileStream() override = default;

  base::UniqueFileHandle file_;
  UINT64 bytes_written_ = 0;
};

}  // namespace data
