// A real service for one test: the stand-in program copied into a folder under the name
// given and run in "service" mode (or "stuck", a service that never gets past
// stop-pending). Stopped, deleted and its program ended when the test is done.
#pragma once

#include <windows.h>

#include <string>

#include "base/scoped_handle.h"

namespace testing_support {

class TestService {
 public:
  TestService(const std::wstring& folder, const std::wstring& name, const std::wstring& exe_name,
              const wchar_t* mode = L"service");
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  // Starts it and waits until it runs.
  bool StartAndWait();
  // Asks it to stop, as a user would.
  bool Stop() const;
  // The process it runs in, 0 when unknown.
  DWORD ProcessId() const;
  // Its state (SERVICE_RUNNING and so on), 0 when the service manager cannot be asked.
  DWORD State() const;
  // Whether the service manager still opens it. The test keeps no handle of its own
  // open, so a deleted service goes as soon as its program has ended.
  bool Exists() const;

 private:
  base::UniqueServiceHandle Open(DWORD access) const;

  std::wstring name_;
  base::UniqueServiceHandle manager_;
  DWORD process_id_ = 0;  // as last seen running
};

}  // namespace testing_support
