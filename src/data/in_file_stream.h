// CInFileStream: the payload archive as the handler's seekable input stream.
#pragma once

#include <windows.h>

#include <string>

#include "base/com_object.h"
#include "base/scoped_handle.h"
#include "data/sevenzip_interfaces.h"

namespace data {

class CInFileStream final
    : public base::ComObject<
          base::ComInterface<sevenzip::IInStream, sevenzip::kIidInStream,
                             sevenzip::kIidSequentialInStream>,
          base::ComInterface<sevenzip::IStreamGetSize, sevenzip::kIidStreamGetSize>> {
 public:
  // Opens an existing file for reading (others may read it too).
  bool Open(const std::wstring& path);

  HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processed) noexcept override;
  HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 origin,
                                 UINT64* new_position) noexcept override;
  HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) noexcept override;

 private:
  ~CInFileStream() override = default;

  base::UniqueFileHandle file_;
};

}  // namespace data
