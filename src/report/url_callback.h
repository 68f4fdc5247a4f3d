// The bind-status callback of a bounded fetch: it tells the waiting thread when the
// download is over and cancels it at the first progress notification past its deadline.
#pragma once

#include <windows.h>
#include <urlmon.h>

#include <cstdint>

namespace report {

// Lives on the fetching thread's stack for one fetch: nothing is counted, and it is never
// handed out through QueryInterface.
class CUrlCallback : public IBindStatusCallback {
 public:
  // `result` starts as S_FALSE: nothing decided yet.
  CUrlCallback(bool deadline_enabled, int64_t deadline, HANDLE* completion_event);
  virtual ~CUrlCallback() = default;
  CUrlCallback(const CUrlCallback&) = delete;
  CUrlCallback& operator=(const CUrlCallback&) = delete;

  // S_OK once the download finished, E_ABORT when the deadline cancelled it.
  HRESULT result() const { return result_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD reserved, IBinding* binding) override;
  HRESULT STDMETHODCALLTYPE GetPriority(LONG* priority) override;
  HRESULT STDMETHODCALLTYPE OnLowResource(DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG progress_max, ULONG status_code,
                                       LPCWSTR status_text) override;
  HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT status, LPCWSTR error) override;
  HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* bind_flags, BINDINFO* bind_info) override;
  HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format,
                                            STGMEDIUM* medium) override;
  HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID iid, IUnknown* object) override;

  // Seconds since 1970, the clock the deadline is set on.
  static int64_t CurrentTime();

 private:
  void SignalCompletion();

  LONG deadline_enabled_;
  int64_t deadline_;
  HANDLE* completion_event_;
  HRESULT result_ = S_FALSE;
};

}  // namespace report
