// Waiting for what a test expects to happen: bounded polls of a condition, and calls run
// on a thread of their own so that a test can watch what happens while they run. The
// bounds are generous: they turn a fault into a failure instead of a hung suite and say
// nothing about how fast the code has to be.
#pragma once

#include <windows.h>

#include <functional>
#include <thread>

#include "base/scoped_handle.h"

namespace testing_support {

// The bound for things that happen as soon as the machine gets round to them.
constexpr DWORD kEventBoundMs = 30000;

// Polls `condition` until it holds; false when it still does not after `bound_ms`.
bool WaitUntil(const std::function<bool()>& condition, DWORD bound_ms = kEventBoundMs);

// Runs `call` on a thread of its own from construction on.
class CallOnThread {
 public:
  explicit CallOnThread(std::function<void()> call);
  // Waits for the call. One that never returns may still use the test's objects, so the
  // test program ends with a message rather than going on without it.
  ~CallOnThread();
  CallOnThread(const CallOnThread&) = delete;
  CallOnThread& operator=(const CallOnThread&) = delete;

  // Whether the call has returned.
  bool Finished() const;
  // Waits until the call has returned; false when it has not after `bound_ms`.
  bool WaitFinished(DWORD bound_ms = kEventBoundMs) const;

 private:
  base::UniqueKernelHandle done_;
  std::thread thread_;
};

}  // namespace testing_support
