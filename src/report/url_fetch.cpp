#include "report/url_fetch.h"

#include <process.h>
#include <urlmon.h>

#include <memory>

#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/system_library.h"
#include "report/url_callback.h"

namespace report {
namespace {

// The cache file name buffer, and the capacity the download call is told.
constexpr DWORD kCacheNameChars = 1000;
constexpr DWORD kDeadlineWaitMs = kFetchDeadlineSeconds * 1000;

HRESULT DownloadToCache(const wchar_t* url, wchar_t* cache_name, IBindStatusCallback* callback) {
  using DownloadFn = HRESULT(WINAPI*)(LPUNKNOWN, LPCWSTR, LPWSTR, DWORD, DWORD,
                                      LPBINDSTATUSCALLBACK);
  static const auto download =
      base::SystemFunction<DownloadFn>(L"urlmon.dll", "URLDownloadToCacheFileW");
  if (!download) return E_FAIL;
  return download(nullptr, url, cache_name, kCacheNameChars, 0, callback);
}

void DeleteCacheFile(const wchar_t* cache_name) {
  if (cache_name[0]) ::DeleteFileW(cache_name);
}

// The bounded fetch's body: the callback cancels the download past its deadline.
void FetchWithDeadline(const wchar_t* url) {
  wchar_t cache_name[kCacheNameChars] = {};
  base::UniqueKernelHandle completed(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!completed) {
    if (SUCCEEDED(DownloadToCache(url, cache_name, nullptr))) DeleteCacheFile(cache_name);
    return;
  }
  HANDLE event = completed.get();
  CUrlCallback callback(true, CUrlCallback::CurrentTime() + kFetchDeadlineSeconds, &event);
  DownloadToCache(url, cache_name, &callback);
  ::WaitForSingleObject(event, kDeadlineWaitMs);
  // Not negative: finished, or nothing decided yet.
  if (SUCCEEDED(callback.result())) DeleteCacheFile(cache_name);
}

// A fetch thread owns its URL: a terminated thread leaves only that copy behind.
struct FetchJob {
  std::wstring url;
  void (*body)(const wchar_t* url);
};

unsigned __stdcall FetchThread(void* argument) {
  std::unique_ptr<FetchJob> job(static_cast<FetchJob*>(argument));
  job->body(job->url.c_str());
  return 0;
}

enum class Outcome { kNotStarted, kFinished, kTerminated };

// Starts `job` on its own thread and waits `limit_ms`; a thread still running then is
// terminated with `late_exit_code`.
Outcome RunBounded(std::unique_ptr<FetchJob> job, DWORD limit_ms, DWORD late_exit_code) {
  base::UniqueKernelHandle thread(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, 0, &FetchThread, job.get(), 0, nullptr)));
  if (!thread) return Outcome::kNotStarted;
  job.release();
  if (::WaitForSingleObject(thread.get(), limit_ms) == WAIT_OBJECT_0) return Outcome::kFinished;
  // The moniker may wait on the server for ever; the installer goes on without it.
  base::LogBoundReached(L"a request to the report server; it is ended unanswered",
                        std::to_wstring(limit_ms) + L" ms");
  ::TerminateThread(thread.get(), late_exit_code);
  return Outcome::kTerminated;
}

void FetchPlainBody(const wchar_t* url) { FetchPlain(url); }

}  // namespace

bool FetchBounded(const wchar_t* url, DWORD limit_ms) {
  if (!url) return false;
  auto job = std::make_unique<FetchJob>(FetchJob{url, &FetchWithDeadline});
  return RunBounded(std::move(job), limit_ms, 0) != Outcome::kNotStarted;
}

HRESULT FetchPlain(const std::wstring& url) {
  wchar_t cache_name[kCacheNameChars] = {};
  const HRESULT result = DownloadToCache(url.c_str(), cache_name, nullptr);
  if (result == S_OK) DeleteCacheFile(cache_name);
  return result;
}

bool FetchPlainWithin(const std::wstring& url, DWORD limit_ms) {
  return RunBounded(std::make_unique<FetchJob>(FetchJob{url, &FetchPlainBody}), limit_ms,
                    static_cast<DWORD>(-1)) == Outcome::kFinished;
}

}  // namespace report
