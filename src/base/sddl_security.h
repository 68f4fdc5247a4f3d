// Security attributes built from a descriptor in SDDL text, owning that descriptor.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_handle.h"

namespace base {

class SddlSecurity {
 public:
  // An empty text, or one that does not parse, builds nothing.
  explicit SddlSecurity(const std::wstring& sddl);
  SddlSecurity(const SddlSecurity&) = delete;
  SddlSecurity& operator=(const SddlSecurity&) = delete;

  // Null when nothing was built: the caller must then not create what needed them.
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }
  PSECURITY_DESCRIPTOR descriptor() const { return descriptor_.get(); }

 private:
  UniqueLocalMemory descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace base
