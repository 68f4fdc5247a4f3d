// Enabling token privileges for the span of one operation.
#pragma once

#include <windows.h>

#include <vector>

#include "base/scoped_handle.h"

namespace system_info {

// Enables the named privileges of the process token while it lives and puts their
// previous state back afterwards, so that no privilege stays on longer than needed.
class ScopedPrivileges {
 public:
  explicit ScopedPrivileges(std::initializer_list<const wchar_t*> names);
  ~ScopedPrivileges();
  ScopedPrivileges(const ScopedPrivileges&) = delete;
  ScopedPrivileges& operator=(const ScopedPrivileges&) = delete;

  // True when every privilege was enabled.
  bool ok() const { return ok_; }

 private:
  base::UniqueKernelHandle token_;
  std::vector<unsigned char> previous_;
  bool ok_ = false;
};

// The backup and restore privileges, which loading and unloading a hive needs.
class ScopedHivePrivileges : public ScopedPrivileges {
 public:
  ScopedHivePrivileges() : ScopedPrivileges({SE_BACKUP_NAME, SE_RESTORE_NAME}) {}
};

}  // namespace system_info
