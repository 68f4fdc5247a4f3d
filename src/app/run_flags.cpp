/*
 * Gives every caller the same RunFlags object, created on first use.
 */
#include "app/run_flags.h"

namespace app {

RunFlags& Flags() {
  static RunFlags flags;
  return flags;
}

}  // namespace app
