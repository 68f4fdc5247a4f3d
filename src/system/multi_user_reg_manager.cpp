/*
 * Collects the machine-wide shell folders and one registry helper per user profile, and answers
 * folder lookups from them. Initialize has to succeed before a lookup gives anything;
 * MultiUserRegManager runs it on first use, and the free GetFolderForAllUsers goes through that
 * instance. TranslateUserKey works on its arguments alone and needs no manager.
 */
#include "system/multi_user_reg_manager.h"

#include <shlobj.h>

#include "base/strings.h"

namespace system_info {
namespace {

constexpr wchar_t kMachineExplorer[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
constexpr wchar_t kClassesBranch[] = L"Software\\Classes";

}  // namespace

bool CMultiUserRegManager::Initialize() {
  ready_ = false;
  if (!ReadSystemEnvironment(&system_environment_)) return false;
  ReadShellFolders(HKEY_LOCAL_MACHINE, base::Format(L"%s\\User Shell Folders", kMachineExplorer),
                   &machine_folders_, &machine_folder_names_);
  std::vector<std::wstring> profiles;
  if (!EnumerateProfiles(&profiles, true)) return false;
  ready_ = true;
  for (const auto& sid : profiles) {
    // A profile that already has a helper keeps it, so running Initialize again only adds new
    // ones.
    if (helpers_.count(sid)) continue;
    auto helper = std::make_shared<CUserRegHelper>();
    helper->Initialize(sid, system_environment_);
    helpers_[sid] = std::move(helper);
  }
  return true;
}

bool CMultiUserRegManager::GetFolderForAllUsers(int csidl, std::vector<std::wstring>* paths) const {
  paths->clear();
  if (!ready_) return false;
  // A machine-wide folder ends the search with that single path; the profiles are consulted only
  // without one.
  auto machine = machine_folders_.find(csidl);
  if (machine != machine_folders_.end()) {
    paths->push_back(machine->second);
    return true;
  }
  for (const auto& entry : helpers_) {
    auto folder = entry.second->folders().find(csidl);
    if (folder != entry.second->folders().end()) paths->push_back(folder->second);
  }
  if (!paths->empty()) return true;
  wchar_t own[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, own, csidl, FALSE)) return false;
  paths->push_back(own);
  return true;
}

CMultiUserRegManager& MultiUserRegManager() {
  static CMultiUserRegManager manager;
  // Created on the worker thread only, so the once-only initialisation needs no lock.
  static const bool initialized = (manager.Initialize(), true);
  (void)initialized;
  return manager;
}

bool TranslateUserKey(const std::wstring& sid, HKEY root, const std::wstring& key, HKEY* out_root,
                      std::wstring* out_key) {
  if (root != HKEY_CURRENT_USER || key.empty()) return false;
  *out_root = HKEY_USERS;
  const std::wstring branch = kClassesBranch;
  // The character after the branch must be a backslash or the end, so "Software\ClassesOld" does
  // not count as part of "Software\Classes".
  const bool in_classes =
      key.size() >= branch.size() && base::EqualsNoCase(key.substr(0, branch.size()), branch) &&
      (key.size() == branch.size() || key[branch.size()] == L'\\');
  if (!in_classes) {
    *out_key = base::Format(L"%s\\%s", sid.c_str(), key.c_str());
    return true;
  }
  // The rest keeps its leading backslash: "Software\Classes\.txt" becomes the sid, "_Classes" and
  // "\.txt", and the bare branch gives just the hive's top.
  std::wstring rest = key.substr(branch.size());
  *out_key = sid + L"_Classes" + rest;
  return true;
}

bool GetFolderForAllUsers(int csidl, std::vector<std::wstring>* paths) {
  return MultiUserRegManager().GetFolderForAllUsers(csidl, paths);
}

}  // namespace system_info
