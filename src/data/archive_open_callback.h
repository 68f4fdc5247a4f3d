// CArchiveOpenCallback: answers the handler while it opens the payload archive.
#pragma once

#include <windows.h>

#include "base/com_object.h"
#include "data/sevenzip_interfaces.h"

namespace data {

class CArchiveOpenCallback final
    : public base::ComObject<
          base::ComInterface<sevenzip::IArchiveOpenCallback, sevenzip::kIidArchiveOpenCallback>,
          base::ComInterface<sevenzip::ICryptoGetTextPassword,
                             sevenzip::kIidCryptoGetTextPassword>> {
 public:
  HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) noexcept override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files,
                                         const UINT64* bytes) noexcept override;
  // The installer carries no password: an archive with encrypted headers is not opened.
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) noexcept override;

 private:
  ~CArchiveOpenCallback() override = default;
};

}  // namespace data
