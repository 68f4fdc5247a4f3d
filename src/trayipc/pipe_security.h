// The access rule of every pipe this product serves: SYSTEM, administrators and the
// interactive user may connect; network logons are refused outright.
#pragma once

#include <windows.h>

#include "base/scoped_handle.h"

namespace trayipc {

class PipeSecurity {
 public:
  PipeSecurity();
  // Null when the descriptor could not be built: the caller must then not serve.
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  base::UniqueLocalMemory descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace trayipc
