#include "data/archive_open_callback.h"

namespace data {

HRESULT CArchiveOpenCallback::QueryInterface(REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == sevenzip::kIidArchiveOpenCallback)
    *object = static_cast<sevenzip::IArchiveOpenCallback*>(this);
  else if (iid == sevenzip::kIidCryptoGetTextPassword)
    *object = static_cast<sevenzip::ICryptoGetTextPassword*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CArchiveOpenCallback::AddRef() noexcept {
  return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

ULONG CArchiveOpenCallback::Release() noexcept {
  const LONG left = ::InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CArchiveOpenCallback::SetTotal(const UINT64*, const UINT64*) noexcept { return S_OK; }

HRESULT CArchiveOpenCallback::SetCompleted(const UINT64*, const UINT64*) noexcept { return S_OK; }

HRESULT CArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) noexcept {
  if (password) *password = nullptr;
  return E_ABORT;
}

}  // namespace data
