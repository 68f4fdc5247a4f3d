/*
 * Turns SDDL text into security attributes. The descriptor the system allocates passes to
 * descriptor_, and attributes() gives a null pointer for as long as that is unset.
 */
#include "base/sddl_security.h"

#include <sddl.h>

namespace base {

SddlSecurity::SddlSecurity(const std::wstring& sddl) {
  if (sddl.empty()) return;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return;
  descriptor_.reset(descriptor);
  attributes_.nLength = sizeof(attributes_);
  attributes_.lpSecurityDescriptor = descriptor;
  attributes_.bInheritHandle = FALSE;
}

}  // namespace base
