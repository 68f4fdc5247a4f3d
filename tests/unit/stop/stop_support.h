// Shared pieces of the stop tests: the stand-in program started under the product's
// names, and the prefix the window and service suites need. Services around the stand-in
// are support/test_service.h's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "support/scratch_folder.h"

namespace stop_test {

// A fresh folder for the named copies of the stand-in, removed at the end.
class CopyFolder {
 public:
  CopyFolder();
  ~CopyFolder();
  CopyFolder(const CopyFolder&) = delete;
  CopyFolder& operator=(const CopyFolder&) = delete;
  // A copy of the stand-in program named `exe_name` in this folder.
  std::wstring Copy(const std::wstring& exe_name) const;
  const std::wstring& path() const { return folder_.path(); }

 private:
  testing_support::ScratchFolder folder_;
};

// The stand-in started as `exe_name` with `arguments`, and listed under that name in the
// process snapshot; ended when the test is done.
class Program {
 public:
  Program(const CopyFolder& folder, const std::wstring& exe_name, const std::wstring& arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  bool started() const { return process_.valid(); }
  DWORD id() const { return id_; }
  // The exit code when the program ended within `ms`, else STILL_ACTIVE.
  DWORD ExitCodeWithin(DWORD ms) const;
  // Ends the program with `code`, as if it had stopped by itself.
  void EndWith(DWORD code) const;

 private:
  base::UniqueKernelHandle process_;
  DWORD id_ = 0;
};

// Waits for a top-level window of the class (and of that title, when one is given).
bool WaitForWindow(const wchar_t* class_name, const wchar_t* title = nullptr);
// Whether the process has ended (or never was).
bool HasEnded(DWORD process_id);
// The ids of processes named `exe_name` (any case), in snapshot order.
std::vector<DWORD> IdsInSnapshot(const std::wstring& exe_name);
// Window and service suites need a display and a prefix of their own.
bool InPrivatePrefix();
// What a suite that needs them says when it is run elsewhere.
constexpr char kPrivatePrefixOnly[] =
    "runs in the stop tests' own prefix under a virtual display: ctest -R '^unit_stop_private$'";

}  // namespace stop_test
