/*
 * Polls a condition against a deadline, and runs a call on its own thread whose return is
 * signalled through a manual-reset event, so that waiting for it can be bounded where joining the
 * thread cannot.
 */
#include "support/waiting.h"

#include <cstdio>
#include <utility>

namespace testing_support {
namespace {

constexpr DWORD kPollStepMs = 20;
// How long a destructor waits for a call that a failed test left running.
constexpr DWORD kLeftoverCallBoundMs = 120000;

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, DWORD bound_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + bound_ms;
  while (!condition()) {
    // The condition is asked once more at the deadline, so one that came true during the last
    // sleep still counts.
    if (::GetTickCount64() >= deadline) return condition();
    ::Sleep(kPollStepMs);
  }
  return true;
}

CallOnThread::CallOnThread(std::function<void()> call)
    : done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // The thread gets the handle's value; the destructor joins it before done_ is closed, so
  // SetEvent never meets a closed handle.
  HANDLE done = done_.get();
  thread_ = std::thread([done, call = std::move(call)] {
    call();
    ::SetEvent(done);
  });
}

CallOnThread::~CallOnThread() {
  if (!WaitFinished(kLeftoverCallBoundMs)) {
    std::fprintf(stderr, "a call under test never returned; the test program stops here\n");
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
  thread_.join();
}

bool CallOnThread::Finished() const { return WaitFinished(0); }

bool CallOnThread::WaitFinished(DWORD bound_ms) const {
  return ::WaitForSingleObject(done_.get(), bound_ms) == WAIT_OBJECT_0;
}

}  // namespace testing_support
