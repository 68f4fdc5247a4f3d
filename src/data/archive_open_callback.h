// CArchiveOpenCallback: answers the handler while it opens the payload archive.
#pragma once

#include <windows.h>

#include "data/sevenzip_interfaces.h"

namespace data {

class CArchiveOpenCallback final : public sevenzip::IArchiveOpenCallback,
                                   public sevenzip::ICryptoGetTextPassword {
 public:
  // Created with one reference, owned by the caller.
  CArchiveOpenCallback() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override;
  ULONG STDMETHODCALLTYPE Release() noexcept override;

  HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) noexcept override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files,
                                         const UINT64* bytes) noexcept override;
  // The installer carries no password: an archive with encrypted headers is not opened.
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) noexcept override;

 private:
  ~CArchiveOpenCallback() = default;

  LONG refs_ = 1;
};

}  // namespace data
