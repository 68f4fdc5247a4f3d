// The user profiles of the machine, each with its registry hives reachable under
// HKEY_USERS, for clean-up work that concerns every user and not only the installer's.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "system/profiles.h"
#include "system/user_reg_helper.h"

namespace system_info {

class CMultiUserRegManager {
 public:
  CMultiUserRegManager() = default;
  virtual ~CMultiUserRegManager() = default;
  CMultiUserRegManager(const CMultiUserRegManager&) = delete;
  CMultiUserRegManager& operator=(const CMultiUserRegManager&) = delete;

  // Reads the machine's environment and shell folders and one helper per user profile.
  bool Initialize();

  // The folder of a shell-folder kind: the machine-wide one, else one per profile, else
  // the installer's own user's. False when there is none or initialisation failed.
  bool GetFolderForAllUsers(int csidl, std::vector<std::wstring>* paths) const;

  bool ready() const { return ready_; }
  const NameMap& system_environment() const { return system_environment_; }
  const FolderMap& machine_folders() const { return machine_folders_; }
  const std::map<std::wstring, std::shared_ptr<CUserRegHelper>>& helpers() const {
    return helpers_;
  }

 private:
  NameMap system_environment_;
  NameMap machine_folder_names_;
  FolderMap machine_folders_;
  std::map<std::wstring, std::shared_ptr<CUserRegHelper>> helpers_;
  bool ready_ = false;
};

// The process-wide manager, created and initialised on the first call; its hives are
// unloaded when the process exits.
CMultiUserRegManager& MultiUserRegManager();

// HKEY_CURRENT_USER\key as the same key of profile `sid` under HKEY_USERS. Keys under
// "Software\Classes" go to the profile's classes hive, which holds that branch at its top.
bool TranslateUserKey(const std::wstring& sid, HKEY root, const std::wstring& key, HKEY* out_root,
                      std::wstring* out_key);

// MultiUserRegManager().GetFolderForAllUsers.
bool GetFolderForAllUsers(int csidl, std::vector<std::wstring>* paths);

}  // namespace system_info
