#include "script/registry_ops.h"

#include <windows.h>

#include "base/registry.h"
#include "base/strings.h"
#include "system/multi_user_reg_manager.h"
#include "system/profiles.h"
#include "system/reg_target.h"

namespace script {
namespace {

bool DeleteKey(HKEY root, const std::wstring& key) {
  if (!root) return false;
  return base::DeleteRegTree(root, key) == ERROR_SUCCESS;
}

bool DeleteEmptyKey(HKEY root, const std::wstring& key) {
  if (!root) return false;
  DWORD subkeys = 0;
  base::RegKey handle;
  const bool opened = handle.Open(root, key, KEY_READ, base::RegView::kDefault) == ERROR_SUCCESS;
  if (opened && handle.CountSubKeys(&subkeys) != ERROR_SUCCESS) subkeys = 0;
  handle = base::RegKey();
  if (opened && subkeys > 0) return base::DeleteEmptyRegKey(root, key) == ERROR_SUCCESS;
  return DeleteKey(root, key);
}

bool WriteValue(const system_info::RegTarget& target, const std::wstring& type,
                const std::wstring& data) {
  if (base::EqualsNoCase(type, L"REG_DWORD"))
    return target.WriteDword(static_cast<DWORD>(base::ParseDecimal(data)));
  if (base::EqualsNoCase(type, L"REG_SZ")) return target.WriteString(data);
  return false;
}

}  // namespace

bool RunRegistryLine(const Fields& fields) {
  if (fields.size() < 3) return false;
  const std::wstring& op = fields[0];
  HKEY root = system_info::RootFromName(fields[1]);
  const std::wstring& key = fields[2];
  // Field counts must match exactly: 3 for the key deletions, 4 for deleteval and 6 for
  // writevalue; one field too many makes the line fail.
  if (base::EqualsNoCase(op, L"deletekey")) return fields.size() == 3 && DeleteKey(root, key);
  if (base::EqualsNoCase(op, L"deleteemptykey"))
    return fields.size() == 3 && DeleteEmptyKey(root, key);
  if (base::EqualsNoCase(op, L"deleteval"))
    return fields.size() == 4 && system_info::RegTarget(root, key, fields[3], false).DeleteValue();
  if (base::EqualsNoCase(op, L"writevalue"))
    return fields.size() == 6 &&
           WriteValue(system_info::RegTarget(root, key, fields[3], false), fields[4], fields[5]);
  return false;
}

bool ExpandUserLine(const Fields& fields, std::vector<Fields>* lines) {
  lines->clear();
  if (fields.size() < 3 || !base::EqualsNoCase(fields[1], L"HKCU")) return false;
  std::vector<std::wstring> profiles;
  if (!system_info::EnumerateProfiles(&profiles, false)) return false;
  // Reaching the manager loads the hives of the users who are not logged on.
  system_info::MultiUserRegManager();
  for (const auto& sid : profiles) {
    HKEY root = nullptr;
    std::wstring key;
    // A profile whose key cannot be translated is left out, and the others still get their lines.
    if (!system_info::TranslateUserKey(sid, HKEY_CURRENT_USER, fields[2], &root, &key)) continue;
    Fields line{fields[0], system_info::NameFromRoot(root), key};
    // A six-field writevalue line gets its value name, type and data copied here; a three-field
    // deletekey line has nothing left to copy.
    line.insert(line.end(), fields.begin() + 3, fields.end());
    lines->push_back(std::move(line));
  }
  return !lines->empty();
}

void RunRegistryEntry(const std::wstring& value) {
  Fields fields = SplitFields(value);
  std::vector<Fields> lines;
  if (!ExpandUserLine(fields, &lines)) {
    RunRegistryLine(fields);
    return;
  }
  for (const auto& line : lines) RunRegistryLine(line);
}

}  // namespace script
