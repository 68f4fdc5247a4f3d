// Waits after a restart until the machine has settled: processor load below a
// threshold or a stable number of processes.
#pragma once

#include <functional>
#include <optional>

namespace app {

// What the wait reads from the system; tests replace it.
struct QuietWaitProbe {
  // Processor load in percent, and the processor count; nothing when unreadable.
  struct Load {
    int percent;
    int processors;
  };
  std::function<std::optional<Load>()> measure_load;
  std::function<int()> count_processes;
  std::function<void(unsigned milliseconds)> pause;
};

QuietWaitProbe SystemQuietWaitProbe();

void WaitForQuietSystem(const QuietWaitProbe& probe);

}  // namespace app
