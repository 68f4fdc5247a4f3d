#include "integrity/trusted_loader.h"

#include "base/files.h"
#include "base/scoped_handle.h"
#include "integrity/self_protection_vouch.h"
#include "integrity/signature_verifier.h"

namespace integrity {
namespace {

constexpr DWORD kModulePathBuffer = 520;

HMODULE LoadAlreadyLoaded(const std::wstring& path) {
  HMODULE loaded = ::GetModuleHandleW(path.c_str());
  if (!loaded) return nullptr;
  wchar_t full_path[kModulePathBuffer];
  const DWORD length = ::GetModuleFileNameW(loaded, full_path, kModulePathBuffer);
  if (length == 0 || length >= kModulePathBuffer) return nullptr;
  return ::LoadLibraryW(full_path);
}

HANDLE OpenHeld(const std::wstring& path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The file stays open without write or delete sharing from the check until the load: it
// cannot be changed, and none of the folders above it can be renamed or replaced while it
// is open. A reparse point on the way could still be re-pointed after the check, so a path
// through one is refused.
HMODULE TrustedLoadLibrary(const std::wstring& path) {
  if (path.empty()) return nullptr;
  if (HMODULE module = LoadAlreadyLoaded(path)) return module;
  base::UniqueFileHandle file(OpenHeld(path));
  if (!file || !base::PathFreeOfReparsePoints(path)) return nullptr;
  if (!IsVouchedBySelfProtection(::GetCurrentProcessId())) {
    SignatureCheck check;
    if (!VerifyOpenFile(file.get(), &check) || !AllowsLoading(check)) return nullptr;
  }
  return ::LoadLibraryW(path.c_str());
}

}  // namespace integrity
