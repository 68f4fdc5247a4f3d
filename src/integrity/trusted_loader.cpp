#include "integrity/trusted_loader.h"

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

// The file stays open without write or delete sharing from the check until the load, so
// that what is loaded is what was checked.
HMODULE LoadIfSigned(const std::wstring& path) {
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  SignatureCheck check;
  if (!file || !VerifyOpenFile(file.get(), &check) || !AllowsLoading(check)) return nullptr;
  return ::LoadLibraryW(path.c_str());
}

}  // namespace

HMODULE TrustedLoadLibrary(const std::wstring& path) {
  if (path.empty()) return nullptr;
  if (HMODULE module = LoadAlreadyLoaded(path)) return module;
  if (IsVouchedBySelfProtection(::GetCurrentProcessId())) return ::LoadLibraryW(path.c_str());
  return LoadIfSigned(path);
}

}  // namespace integrity
