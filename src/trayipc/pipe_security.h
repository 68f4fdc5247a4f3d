// The access rule of every pipe this product serves: SYSTEM and administrators have full
// access, the interactive user may read and write as a client; network logons are
// refused outright.
#pragma once

#include <windows.h>

#include "base/scoped_handle.h"

namespace trayipc {

class PipeSecurity {
 public:
  PipeSecurity();
  // Null when the descriptor could not be built: the caller must then not serve.
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }
  PSECURITY_DESCRIPTOR descriptor() const { return descriptor_.get(); }

 private:
  base::UniqueLocalMemory descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace trayipc
