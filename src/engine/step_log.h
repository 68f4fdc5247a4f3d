// The install log's view of the sequence: each step with its outcome and how long it took.
#pragma once

#include <windows.h>

#include <string>

#include "base/run_log.h"

namespace engine {

// Next(name) ends the step before (logging it with its time and the status then) and
// begins `name`; End() ends the last one.
class StepLog {
 public:
  explicit StepLog(const int* status) : status_(status) {}
  ~StepLog() { End(); }
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;

  void Next(const wchar_t* name) {
    End();
    name_ = name;
    started_ = ::GetTickCount();
    base::Log(L"step " + name_ + L": begun");
  }

  void End() {
    if (name_.empty()) return;
    base::Log(L"step " + name_ + L": done in " + std::to_wstring(::GetTickCount() - started_) +
              L" ms, status " + std::to_wstring(*status_));
    name_.clear();
  }

 private:
  const int* status_;
  std::wstring name_;
  DWORD started_ = 0;
};

}  // namespace engine
