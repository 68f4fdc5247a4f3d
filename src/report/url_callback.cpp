/*
 * Turns urlmon's progress notifications into one event that a waiting thread can watch. OnProgress
 * tests the deadline before the end of the download, so an end notification that arrives late
 * still counts as aborted. OnStopBinding signals as well but leaves result_ alone: a binding that
 * stops with neither case seen keeps S_FALSE.
 */
#include "report/url_callback.h"

#include <ctime>

namespace report {

CUrlCallback::CUrlCallback(bool deadline_enabled, int64_t deadline, HANDLE* completion_event)
    : deadline_enabled_(deadline_enabled ? 1 : 0),
      deadline_(deadline),
      completion_event_(completion_event) {}

int64_t CUrlCallback::CurrentTime() { return static_cast<int64_t>(_time64(nullptr)); }

void CUrlCallback::SignalCompletion() {
  // A null pointer, a null handle and INVALID_HANDLE_VALUE all make this a no-op, so the callback
  // also works without an event.
  if (!completion_event_) return;
  HANDLE event = *completion_event_;
  if (event && event != INVALID_HANDLE_VALUE) ::SetEvent(event);
}

HRESULT CUrlCallback::QueryInterface(REFIID, void**) { return E_NOTIMPL; }
ULONG CUrlCallback::AddRef() { return 0; }
ULONG CUrlCallback::Release() { return 0; }
HRESULT CUrlCallback::OnStartBinding(DWORD, IBinding*) { return E_NOTIMPL; }
HRESULT CUrlCallback::GetPriority(LONG*) { return E_NOTIMPL; }
HRESULT CUrlCallback::OnLowResource(DWORD) { return E_NOTIMPL; }

HRESULT CUrlCallback::OnProgress(ULONG, ULONG, ULONG status_code, LPCWSTR) {
  // The comparison is strict and in whole seconds: with a deadline of 103, a notification at 103
  // passes and one at 104 cancels. Returning E_ABORT from here is what makes urlmon drop the
  // download.
  if (deadline_enabled_ && CurrentTime() > deadline_) {
    SignalCompletion();
    result_ = E_ABORT;
    return E_ABORT;
  }
  if (status_code == BINDSTATUS_ENDDOWNLOADDATA ||
      status_code == BINDSTATUS_ENDDOWNLOADCOMPONENTS) {
    SignalCompletion();
    result_ = S_OK;
  }
  return S_OK;
}

HRESULT CUrlCallback::OnStopBinding(HRESULT, LPCWSTR) {
  SignalCompletion();
  return S_OK;
}

HRESULT CUrlCallback::GetBindInfo(DWORD*, BINDINFO*) { return E_NOTIMPL; }
HRESULT CUrlCallback::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT CUrlCallback::OnObjectAvailable(REFIID, IUnknown*) { return E_NOTIMPL; }

}  // namespace report
