// Reads, and restores at the end of a test, the system's boot-time operation list.
#pragma once

#include <optional>
#include <vector>

#include "engine/pending_renames.h"

namespace deploy_test {

// The current pairs; empty when the value is missing.
std::vector<engine::PendingRename> ReadPendingList();
void WritePendingList(const std::vector<engine::PendingRename>& pairs);

// Puts the list back as it was when the guard was made.
class PendingListGuard {
 public:
  PendingListGuard();
  ~PendingListGuard();
  PendingListGuard(const PendingListGuard&) = delete;
  PendingListGuard& operator=(const PendingListGuard&) = delete;

 private:
  std::optional<std::vector<unsigned char>> saved_;
};

// The pairs of `after` that were not in `before`.
std::vector<engine::PendingRename> AddedPairs(const std::vector<engine::PendingRename>& before,
                                              const std::vector<engine::PendingRename>& after);

}  // namespace deploy_test
