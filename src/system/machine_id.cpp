#include "system/machine_id.h"

#include <new>
#include <optional>

#include "base/registry.h"
#include "system/identity_string.h"

namespace system_info {
namespace {

// The cache value as narrow text; nothing when it holds a character that no hash does.
std::optional<std::string> CacheText(const std::wstring& value) {
  std::string text;
  for (wchar_t c : value) {
    // A zero or non-ASCII character rejects the value, so each accepted one becomes exactly one
    // byte and the split after 32 characters in IsValidMachineIdCache stays aligned.
    if (c == 0 || c > 0x7F) return std::nullopt;
    text += static_cast<char>(c);
  }
  return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<std::wstring> ReadCache() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kMachineIdKey, KEY_QUERY_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return std::nullopt;
  return key.ReadString(kMachineIdValue, 4096);
}

void WriteCache(const std::string& mid) {
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kMachineIdKey, KEY_SET_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return;
  const std::string value = mid + MachineIdHash(mid);
  key.WriteString(kMachineIdValue, std::wstring(value.begin(), value.end()));
}

std::string ComputeMachineId() {
  std::string identity = BuildIdentityString();
  if (identity.empty()) return MachineIdHash(kMachineIdFallback);  // left for a later run
  const std::string mid = MachineIdHash(identity);
  WriteCache(mid);
  return mid;
}

}  // namespace

bool IsValidMachineIdCache(const std::wstring& value) {
  if (value.size() != 2 * kMachineIdLength) return false;
  auto text = CacheText(value);
  return text && EqualsNoCase(MachineIdHash(text->substr(0, kMachineIdLength)),
                              text->substr(kMachineIdLength));
}

std::wstring MachineId() {
  auto cached = ReadCache();
  if (cached && IsValidMachineIdCache(*cached)) return cached->substr(0, kMachineIdLength);
  const std::string mid = ComputeMachineId();
  return std::wstring(mid.begin(), mid.end());
}

int GetMachineId(wchar_t* buffer, size_t count) {
  if (!buffer || count == 0) return 0;
  const std::wstring mid = MachineId();
  // One place is kept for the terminator: a count of 33 takes all 32 digits, a count of 10 only
  // the first 9.
  const size_t copied = mid.size() < count ? mid.size() : count - 1;
  mid.copy(buffer, copied);
  buffer[copied] = L'\0';
  return 1;
}

int GetMachineFingerprint(unsigned char* buffer) {
  if (!buffer) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::string fingerprint;
  try {
    auto cpu = ReadCpuIdentity();
    fingerprint = ComposeFingerprint(cpu ? FingerprintProcessorPart(*cpu) : std::string(),
                                     FingerprintDiskSerial(), FingerprintAdapterAddress());
  } catch (const std::bad_alloc&) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  if (fingerprint.size() > kFingerprintBufferBytes) fingerprint.resize(kFingerprintBufferBytes);
  fingerprint.copy(reinterpret_cast<char*>(buffer), fingerprint.size());
  return static_cast<int>(fingerprint.size());
}

std::string MachineFingerprint() {
  std::string buffer(kFingerprintBufferBytes, '\0');
  const int length = GetMachineFingerprint(reinterpret_cast<unsigned char*>(buffer.data()));
  // The -1 of a failure must not reach resize, where it would turn into a huge unsigned size.
  buffer.resize(length < 0 ? 0 : length);
  return buffer;
}

}  // namespace system_info
