// CInFileStream: the payload archive as the handler's seekable input stream.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_handle.h"
#include "data/sevenzip_interfaces.h"

namespace data {

class CInFileStream final : public sevenzip::IInStream, public sevenzip::IStreamGetSize {
 public:
  // Created with one reference, owned by the caller.
  CInFileStream() = default;

  // Opens an existing file for reading (others may read it too).
  bool Open(const std::wstring& path);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processed) noexcept override;
  HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 origin,
                                 UINT64* new_position) noexcept override;
  HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) noexcept override;

 private:
  ~CInFileStream() = default;

  LONG refs_ = 1;
  base::UniqueFileHandle file_;
};

}  // namespace data
