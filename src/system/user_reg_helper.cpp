#include "system/user_reg_helper.h"

#include <sddl.h>

#include "base/registry.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "system/platform.h"
#include "system/privileges.h"
#include "system/reg_target.h"

namespace system_info {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr wchar_t kExplorer[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";

// A SID that is malformed or has no account gives "Unknown", so a missing name doesn't fail
// Initialize.
std::wstring AccountName(const std::wstring& sid) {
  PSID binary = nullptr;
  if (!::ConvertStringSidToSidW(sid.c_str(), &binary)) return L"Unknown";
  // The converted SID is allocated by the system and must be freed with LocalFree; the owner
  // covers each return below.
  base::UniqueLocalMemory owner(binary);
  wchar_t name[1024] = {};
  wchar_t domain[1024] = {};
  DWORD name_length = 1024, domain_length = 1024;
  SID_NAME_USE use;
  if (!::LookupAccountSidW(nullptr, binary, name, &name_length, domain, &domain_length, &use))
    return L"Unknown";
  return name;
}

bool HiveIsLoaded(const std::wstring& sid) {
  base::RegKey key;
  return key.Open(HKEY_USERS, base::Format(L"%s\\environment", sid.c_str()), KEY_READ,
                  base::RegView::kDefault) == ERROR_SUCCESS;
}

}  // namespace

CUserRegHelper::~CUserRegHelper() {
  if (!loaded_user_hive_ && !loaded_classes_hive_) return;
  ScopedHivePrivileges privileges;
  if (loaded_classes_hive_) base::UnloadRegHive(HKEY_USERS, sid_ + L"_Classes");
  if (loaded_user_hive_) base::UnloadRegHive(HKEY_USERS, sid_);
}

bool CUserRegHelper::Initialize(const std::wstring& sid, const NameMap& system_environment) {
  if (sid.empty()) {
    ::SetLastError(ERROR_BAD_ARGUMENTS);
    return false;
  }
  sid_ = sid;
  account_ = AccountName(sid);
  std::wstring image_path;
  if (!system_info::ReadRegistryString(HKEY_LOCAL_MACHINE, std::wstring(kProfileList) + L"\\" + sid,
                                       L"ProfileImagePath", false, &image_path))
    return false;
  ExpandWithMap(image_path, &profile_dir_, system_environment);
  LoadHivesIfNeeded();
  folders_.clear();
  folder_names_.clear();
  // Must be set before the shell folders are read. Otherwise %USERPROFILE% would fall back to this
  // process's environment and give the folder of the wrong user.
  folder_names_[L"userprofile"] = profile_dir_;
  ReadShellFolders(HKEY_USERS, base::Format(L"%s\\%s\\User Shell Folders", sid.c_str(), kExplorer),
                   &folders_, &folder_names_);
  return true;
}

void CUserRegHelper::LoadHivesIfNeeded() {
  if (HiveIsLoaded(sid_)) return;
  const std::wstring classes_file =
      IsWindowsXp()
          ? profile_dir_ + L"\\Local Settings\\Application Data\\Microsoft\\Windows\\UsrClass.dat"
          : profile_dir_ + L"\\AppData\\Local\\Microsoft\\Windows\\UsrClass.dat";
  ScopedHivePrivileges privileges;
  loaded_user_hive_ =
      base::LoadRegHive(HKEY_USERS, sid_, profile_dir_ + L"\\NTUSER.dat") == ERROR_SUCCESS;
  loaded_classes_hive_ =
      base::LoadRegHive(HKEY_USERS, sid_ + L"_Classes", classes_file) == ERROR_SUCCESS;
}

}  // namespace system_info
