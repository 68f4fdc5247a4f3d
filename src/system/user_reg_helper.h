// One user profile of the machine: its folder, account and shell folders, and the
// registry hives that had to be loaded to reach them.
#pragma once

#include <string>

#include "system/profiles.h"

namespace system_info {

class CUserRegHelper {
 public:
  CUserRegHelper() = default;
  virtual ~CUserRegHelper();
  CUserRegHelper(const CUserRegHelper&) = delete;
  CUserRegHelper& operator=(const CUserRegHelper&) = delete;

  // Reads the profile of `sid`, loading its hives when the user is not logged on.
  // False when the sid is empty or the profile folder cannot be read.
  bool Initialize(const std::wstring& sid, const NameMap& system_environment);

  const std::wstring& sid() const { return sid_; }
  const std::wstring& profile_dir() const { return profile_dir_; }
  const std::wstring& account() const { return account_; }
  const NameMap& folder_names() const { return folder_names_; }
  const FolderMap& folders() const { return folders_; }
  bool loaded_user_hive() const { return loaded_user_hive_; }
  bool loaded_classes_hive() const { return loaded_classes_hive_; }

 private:
  void LoadHivesIfNeeded();

  std::wstring sid_;
  std::wstring profile_dir_;
  std::wstring account_;
  NameMap folder_names_;
  FolderMap folders_;
  bool loaded_user_hive_ = false;
  bool loaded_classes_hive_ = false;
};

}  // namespace system_info
