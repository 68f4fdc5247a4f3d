/*
 * Translates registry root names and reads, writes or deletes single values. A RegTarget holds
 * root, key, value name and registry view; its methods each open their own handle for one
 * operation and keep nothing open between calls. A null root, which RootFromName gives for an
 * unknown name, makes them return false before any system call.
 */
#include "script/reg_target.h"

#include <utility>
#include <vector>

#include "base/scoped_handle.h"
#include "base/strings.h"

namespace script {
namespace {

struct RootName {
  const wchar_t* name;
  HKEY root;
};

// Short names first, so that the reverse look-up gives the short form.
const RootName kRootNames[] = {
    {L"HKCR", HKEY_CLASSES_ROOT},
    {L"HKCU", HKEY_CURRENT_USER},
    {L"HKLM", HKEY_LOCAL_MACHINE},
    {L"HKU", HKEY_USERS},
    {L"HKPD", HKEY_PERFORMANCE_DATA},
    {L"HKDD", HKEY_DYN_DATA},
    {L"HKCC", HKEY_CURRENT_CONFIG},
    {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {L"HKEY_USERS", HKEY_USERS},
    {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
    {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

// Room for 2048 UTF-16 units; for longer data RegQueryValueExW reports ERROR_MORE_DATA and
// ReadString returns false.
constexpr DWORD kStringBufferBytes = 4096;

}  // namespace

HKEY RootFromName(const std::wstring& name) {
  for (const auto& entry : kRootNames) {
    if (base::EqualsNoCase(name, entry.name)) return entry.root;
  }
  return nullptr;
}

// HKEY_LOCAL_MACHINE gives "HKLM"; a handle that is not in the table gives an empty string.
std::wstring NameFromRoot(HKEY root) {
  for (const auto& entry : kRootNames) {
    if (entry.root == root) return entry.name;
  }
  return {};
}

// The view flag is combined with the access mask at every open, so the bitness of the process does
// not decide which view is used.
RegTarget::RegTarget(HKEY root_key, std::wstring key_path, std::wstring value_name, bool use64)
    : root(root_key),
      key(std::move(key_path)),
      value(std::move(value_name)),
      view(use64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY) {}

bool RegTarget::ReadString(std::wstring* out) const {
  if (!root) return false;
  base::UniqueRegKey handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, handle.put()) != ERROR_SUCCESS)
    return false;
  std::vector<BYTE> buffer(kStringBufferBytes + sizeof(wchar_t), 0);
  DWORD bytes = kStringBufferBytes;
  DWORD type = 0;
  if (::RegQueryValueExW(handle.get(), value.c_str(), nullptr, &type, buffer.data(), &bytes) !=
      ERROR_SUCCESS)
    return false;
  // REG_EXPAND_SZ text is returned with its variables unexpanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  const auto* text = reinterpret_cast<const wchar_t*>(buffer.data());
  // Stored strings may lack a terminating zero, so the byte count sets the limit: "abc" in 6 bytes
  // is read up to 3 units, in 8 bytes it stops at the zero.
  out->assign(text, wcsnlen(text, bytes / sizeof(wchar_t)));
  return true;
}

bool RegTarget::WriteString(const std::wstring& text) const {
  if (!root) return false;
  base::UniqueRegKey handle;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | view,
                        nullptr, handle.put(), nullptr) != ERROR_SUCCESS)
    return false;
  // The size is in bytes and includes the terminating zero: "ab" is written as (2 + 1) * 2 = 6
  // bytes.
  return ::RegSetValueExW(handle.get(), value.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RegTarget::WriteDword(DWORD data) const {
  if (!root) return false;
  base::UniqueRegKey handle;
  if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | view,
                        nullptr, handle.put(), nullptr) != ERROR_SUCCESS)
    return false;
  return ::RegSetValueExW(handle.get(), value.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
}

bool RegTarget::DeleteValue() const {
  if (!root) return false;
  base::UniqueRegKey handle;
  // Opened, not created as in the write methods, so deleting from a missing key fails without
  // leaving a new key behind.
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE | view, handle.put()) != ERROR_SUCCESS)
    return false;
  return ::RegDeleteValueW(handle.get(), value.c_str()) == ERROR_SUCCESS;
}

bool ReadRegistryString(HKEY root, const std::wstring& key, const std::wstring& value, bool use64,
                        std::wstring* out) {
  return RegTarget(root, key, value, use64).ReadString(out);
}

}  // namespace script
