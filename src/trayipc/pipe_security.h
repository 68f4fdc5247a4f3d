// The access rule of every pipe this product serves: SYSTEM and administrators have full
// access, the interactive user may read and write as a client; network logons are
// refused outright.
#pragma once

#include <windows.h>

#include "base/sddl_security.h"

namespace trayipc {

class PipeSecurity : public base::SddlSecurity {
 public:
  PipeSecurity();
};

}  // namespace trayipc
