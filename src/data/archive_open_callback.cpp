/*
 * Lets the handler open an archive without progress display or password: totals are accepted and
 * ignored, and a password request is refused.
 */
#include "data/archive_open_callback.h"

namespace data {

HRESULT CArchiveOpenCallback::SetTotal(const UINT64*, const UINT64*) noexcept { return S_OK; }

HRESULT CArchiveOpenCallback::SetCompleted(const UINT64*, const UINT64*) noexcept { return S_OK; }

HRESULT CArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) noexcept {
  if (password) *password = nullptr;
  return E_ABORT;
}

}  // namespace data
