// The machine identifier: a hash of this computer's hardware identities (processor,
// first disk's serial, network adapter address), cached in the registry where the
// product's updater reads the same value, and the unhashed machine fingerprint that
// machine certificates are bound to.
#pragma once

#include <windows.h>

#include <string>

namespace system_info {

// The cache: HKLM\Software\TovrenSafe\Liveup, value "mid" (32-bit view), holding the
// identifier followed by the hash of those 32 characters.
constexpr wchar_t kMachineIdKey[] = L"Software\\TovrenSafe\\Liveup";
constexpr wchar_t kMachineIdValue[] = L"mid";
// The identity string used when no hardware source answers; its hash is never cached.
constexpr char kMachineIdFallback[] = "Mid2Failed";
constexpr size_t kMachineIdLength = 32;
constexpr size_t kFingerprintBufferBytes = 8192;

// Fills `buffer` (`count` characters, terminated, cut to fit) with the 32 lowercase hex
// digits of the identifier, from the cache or computed and cached. 0 when `buffer` is
// null or `count` is 0, else 1.
int GetMachineId(wchar_t* buffer, size_t count);
// The same as a string.
std::wstring MachineId();

// Writes the machine fingerprint into `buffer` (kFingerprintBufferBytes bytes, not
// terminated) and returns its length, or -1 on failure.
int GetMachineFingerprint(unsigned char* buffer);
// The same as bytes; empty on failure.
std::string MachineFingerprint();

// The identifier's hash of an identity string: MD5 finalised a second time on the same
// state, as lowercase hex. Only the first 259 characters of `identity` count.
std::string MachineIdHash(const std::string& identity);

// Whether a cached value is whole: 64 characters, the second half the hash of the first.
bool IsValidMachineIdCache(const std::wstring& value);

}  // namespace system_info
