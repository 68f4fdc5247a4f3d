/*
 * Looks up exports and token information, with a list of names that are treated as absent.
 * FindSystemExport goes through FindExport, which consults the list before asking the module, and
 * QueryTokenInformation makes the same check for the token classes it can name.
 * ScopedMissingFeatures fills and empties the list without a lock, so no other thread may be
 * looking anything up at those moments.
 */
#include "base/system_features.h"

#include <string>
#include <vector>

namespace base {
namespace {

// Written only by a test's ScopedMissingFeatures, before the code it tests runs.
std::vector<std::string>& Missing() {
  static std::vector<std::string> missing;
  return missing;
}

const char* TokenClassName(TOKEN_INFORMATION_CLASS information_class) {
  switch (information_class) {
    case TokenElevation: return "TokenElevation";
    case TokenElevationType: return "TokenElevationType";
    case TokenLinkedToken: return "TokenLinkedToken";
    case TokenIntegrityLevel: return "TokenIntegrityLevel";
    // A class without a name here cannot be made missing and goes straight to the system.
    default: return nullptr;
  }
}

}  // namespace

bool IsFeatureMissing(const char* feature) {
  for (const std::string& missing : Missing()) {
    if (missing == feature) return true;
  }
  return false;
}

FARPROC FindExport(HMODULE module, const char* name) {
  if (!module || IsFeatureMissing(name)) return nullptr;
  return ::GetProcAddress(module, name);
}

FARPROC FindSystemExport(const wchar_t* module, const char* name) {
  return FindExport(::GetModuleHandleW(module), name);
}

bool QueryTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class,
                           void* buffer, DWORD size, DWORD* returned) {
  const char* name = TokenClassName(information_class);
  if (name && IsFeatureMissing(name)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return ::GetTokenInformation(token, information_class, buffer, size, returned) != FALSE;
}

ULONGLONG TickCount64() {
  using GetTickCount64Fn = ULONGLONG(WINAPI*)();
  if (auto system = FindSystemFunction<GetTickCount64Fn>(L"kernel32.dll", "GetTickCount64"))
    return system();
  static volatile LONG last = 0;
  static volatile LONG wraps = 0;
  const LONG now = static_cast<LONG>(::GetTickCount());
  const LONG previous = ::InterlockedExchange(&last, now);
  // A count below the previous one is taken as a wrap: 0xFFFFFFF0 followed by 0x10 raises wraps to
  // 1 and gives 0x100000010. The comparison is unsigned because a LONG turns negative from
  // 0x80000000 on.
  if (static_cast<DWORD>(now) < static_cast<DWORD>(previous)) ::InterlockedIncrement(&wraps);
  return (static_cast<ULONGLONG>(static_cast<DWORD>(wraps)) << 32) | static_cast<DWORD>(now);
}

ScopedMissingFeatures::ScopedMissingFeatures(std::initializer_list<const char*> features) {
  Missing().assign(features.begin(), features.end());
}

ScopedMissingFeatures::~ScopedMissingFeatures() { Missing().clear(); }

}  // namespace base
