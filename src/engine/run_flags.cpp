/*
 * Holds the one RunFlags object, created on first use.
 */
#include "engine/run_flags.h"

namespace engine {

RunFlags& Flags() {
  static RunFlags flags;
  return flags;
}

}  // namespace engine
