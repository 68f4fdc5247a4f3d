// Fetching a report's URL through the system's URL moniker service; the reply is thrown
// away. Nothing is reported to anyone when a fetch fails.
#pragma once

#include <windows.h>

#include <string>

namespace report {

// Seconds after which a bounded fetch cancels itself.
constexpr int kFetchDeadlineSeconds = 3;

// Fetches `url` on a thread of its own that is given `limit_ms` and terminated when late.
// False when `url` is null or the thread did not start; true otherwise, whatever the fetch
// did.
bool FetchBounded(const wchar_t* url, DWORD limit_ms);

// One synchronous download on the calling thread, its cache file deleted afterwards; the
// download call's result.
HRESULT FetchPlain(const std::wstring& url);

// Runs FetchPlain(url) on a thread of its own and waits for it at most `limit_ms`; a fetch
// still running then is terminated. False when the thread did not start or was late.
bool FetchPlainWithin(const std::wstring& url, DWORD limit_ms);

}  // namespace report
