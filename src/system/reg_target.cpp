#include "system/reg_target.h"

#include <optional>
#include <utility>

#include "base/registry.h"
#include "base/strings.h"

namespace system_info {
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

constexpr DWORD kStringBufferBytes = 4096;

}  // namespace

HKEY RootFromName(const std::wstring& name) {
  for (const auto& entry : kRootNames) {
    if (base::EqualsNoCase(name, entry.name)) return entry.root;
  }
  return nullptr;
}

// The first match in the table wins, so HKEY_LOCAL_MACHINE gives "HKLM" and not the long name.
std::wstring NameFromRoot(HKEY root) {
  for (const auto& entry : kRootNames) {
    if (entry.root == root) return entry.name;
  }
  return {};
}

RegTarget::RegTarget(HKEY root_key, std::wstring key_path, std::wstring value_name, bool use64)
    : root(root_key),
      key(std::move(key_path)),
      value(std::move(value_name)),
      view(use64 ? base::RegView::k64 : base::RegView::k32) {}

bool RegTarget::ReadString(std::wstring* out) const {
  base::RegKey handle;
  if (!root || handle.Open(root, key, KEY_QUERY_VALUE, view) != ERROR_SUCCESS) return false;
  std::optional<std::wstring> text = handle.ReadString(value, kStringBufferBytes);
  if (!text) return false;
  *out = std::move(*text);
  return true;
}

bool RegTarget::WriteString(const std::wstring& text) const {
  base::RegKey handle;
  return root && handle.Create(root, key, KEY_WRITE, view) == ERROR_SUCCESS &&
         handle.WriteString(value, text) == ERROR_SUCCESS;
}

bool RegTarget::WriteDword(DWORD data) const {
  base::RegKey handle;
  return root && handle.Create(root, key, KEY_WRITE, view) == ERROR_SUCCESS &&
         handle.WriteDword(value, data) == ERROR_SUCCESS;
}

bool RegTarget::DeleteValue() const {
  base::RegKey handle;
  return root && handle.Open(root, key, KEY_SET_VALUE, view) == ERROR_SUCCESS &&
         handle.DeleteValue(value) == ERROR_SUCCESS;
}

bool ReadRegistryString(HKEY root, const std::wstring& key, const std::wstring& value, bool use64,
                        std::wstring* out) {
  return RegTarget(root, key, value, use64).ReadString(out);
}

}  // namespace system_info
