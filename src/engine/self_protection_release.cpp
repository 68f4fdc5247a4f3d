/*
 * Hands the work to the system_info routine of the same name, supplying the file trust check as a
 * callback.
 */
#include "engine/self_protection_release.h"

#include "integrity/file_trust.h"
#include "system/self_protection_tool.h"

namespace engine {

bool ReleaseSelfProtection(const std::wstring& install_dir) {
  return system_info::ReleaseSelfProtection(
      install_dir, [](const std::wstring& tool) { return integrity::IsTrustedFile(tool); });
}

}  // namespace engine
