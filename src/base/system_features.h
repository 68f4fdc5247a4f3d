// Functions and queries that older Windows lack. The installer runs on Windows XP, which
// lacks many exports of later systems and does not answer the token-elevation queries; every
// such function is reached through these look-ups, never through an import, and every such
// query through QueryTokenInformation. A test can name features as missing
// (ScopedMissingFeatures), and the look-ups then answer as XP does, so the XP roads run on
// the test's own system.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace base {

// The export `name` of the loaded module `module` ("kernel32.dll"), or null when the module
// is not loaded, lacks it, or a test made it missing.
FARPROC FindSystemExport(const wchar_t* module, const char* name);
// The same for a module handle the caller holds.
FARPROC FindExport(HMODULE module, const char* name);

template <typename Function>
Function FindSystemFunction(const wchar_t* module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(FindSystemExport(module, name)));
}
template <typename Function>
Function FindFunction(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(FindExport(module, name)));
}

// GetTokenInformation, except that a class a test made missing ("TokenElevation",
// "TokenElevationType", "TokenLinkedToken") fails with ERROR_INVALID_PARAMETER, as XP
// answers a class it does not know.
bool QueryTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class,
                           void* buffer, DWORD size, DWORD* returned);

// GetTickCount64, or on Windows XP, which lacks it, the 32-bit count extended by the wraps
// this process noticed (its callers only compare nearby values).
ULONGLONG TickCount64();

// Whether a test named `feature` missing. Besides export and token-class names, flags that
// XP refuses are named so ("PIPE_REJECT_REMOTE_CLIENTS").
bool IsFeatureMissing(const char* feature);

// For the lifetime of the object, the named features are missing in this process (on every
// thread). Objects do not nest.
class ScopedMissingFeatures {
 public:
  explicit ScopedMissingFeatures(std::initializer_list<const char*> features);
  ~ScopedMissingFeatures();
  ScopedMissingFeatures(const ScopedMissingFeatures&) = delete;
  ScopedMissingFeatures& operator=(const ScopedMissingFeatures&) = delete;
};

}  // namespace base
